// `qelt import-tntp` into a fresh home, then the imported network through netsel and flowasg.
#include <gtest/gtest.h>

#include <filesystem>

#include "RunQelt.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;

// The square fixtures are used without looking whether they exist, while the published networks
// live in a shared directory that may be absent, so the tests on those look for a file first and
// skip without it.
const fs::path fixtures = fs::path(QELT_TEST_DATA) / "tntp";
const fs::path tntpDir = test::sharedTntpDir();

// The caller's options follow HOME unchanged, so a test can leave out or spoil any of them before
// the command sees them.
RunResult importTntp(const fs::path& home, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"import-tntp", home.string()};
  all.insert(all.end(), args.begin(), args.end());
  return run(qeltExecutable(), all, home);
}

// The order matters to the tests that edit the result: the trips path is element 3, --nodes and
// its path are elements 4 and 5, and the value of --name comes last.
std::vector<std::string> squareArgs() {
  return {"--net",   (fixtures / "square_net.txt").string(),
          "--trips", (fixtures / "square_trips.txt").string(),
          "--nodes", (fixtures / "square_node.txt").string(),
          "--name",  "square"};
}

// netsel from the splash screen: option 1, the new candidate (after the sample network), an
// explanation, the section length kept; then the suite ends at the splash screen.
std::string netselKeys(const std::string& explanation) {
  // The 2 holds only in a fresh home, where "filebib" lists the sample first and the import
  // second; the empty line after the explanation keeps the section length.
  return "\n1\n2\n" + explanation + "\n\nq\n";
}

// flowasg with Enter at every prompt: the delay function's A and B, the random cost's A, and
// the traffic maps after iterations 1, 10 and 20; then the suite ends at the splash screen.
constexpr const char* flowasgKeys = "\n\n\n\n\n\nq\n";

// Runs netsel and flowasg on the network just imported as `name`; flowasg only once it is built.
void runThroughNetselAndFlowasg(const fs::path& home, const std::string& name) {
  // A failing ASSERT leaves only this helper, not the test that called it, so both callers call it
  // as their last step.
  const RunResult netsel = runScript(home, "mainmenu", netselKeys("imported from TNTP"));
  ASSERT_EQ(netsel.status, 0) << netsel.err;
  std::string padded = name;
  // Names fill eight columns in "variant": "square" gets two blanks, "siouxfls" none, and a longer
  // name would be cut here.
  padded.resize(8, ' ');
  // The whole file is compared, so the network must be the only one in the home: count 1, index 1,
  // then its name, section length and explanation.
  EXPECT_EQ(readFile(home / "variant"),
            " 1 \r\n 1 \r\n" + padded + "\r\n .5 \r\nimported from TNTP\r\n");
  for (const char* file : {"knopen", "schakels", "stuur.var", "odmatrix", "knopen.sec",
                           "schakels.sec", "schakels.tmp"})
    EXPECT_TRUE(fs::exists(home / name / file)) << file;

  // The program gets no network name, only the home, so it depends on the netsel run before it.
  const RunResult flowasg = runScript(home, "flowasg", flowasgKeys);
  ASSERT_EQ(flowasg.status, 0) << flowasg.err;
  // bn.1 and bn.20 belong to the first and the last iteration, so the run must have gone through
  // to its end.
  for (const char* file : {"flows", "delay", "tijdflow", "bn.1", "bn.20"})
    EXPECT_TRUE(fs::exists(home / name / file)) << file;
}

TEST(ImportTntp, ASmallNetworkGoesThroughNetselAndFlowasg) {
  const fs::path home = initHome("tntp-square");
  const RunResult result = importTntp(home, squareArgs());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("5 nodes, 12 links, 3 zones, 600 trips in total"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("capacities above 32767 clamped on 3 links"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("layout: longitude and latitude of square_node.txt"), std::string::npos)
      << result.out;
  // The import adds its line after the sample's, which makes the new network candidate 2 in
  // netselKeys. The name is padded to eight columns, with a blank before the extension.
  EXPECT_EQ(readFile(home / "filebib"), "sample   net\r\nsquare   NET\r\n");
  EXPECT_TRUE(fs::exists(home / "import" / "file" / "square.net"));
  EXPECT_TRUE(fs::exists(home / "import" / "file" / "square.hbt"));
  runThroughNetselAndFlowasg(home, "square");
}

TEST(ImportTntp, WithoutANodeFileTheOutputSaysTheLayoutIsForceDirected) {
  const fs::path home = initHome("tntp-square-layout");
  std::vector<std::string> args = squareArgs();
  // The range is half-open: it takes elements 4 and 5, the flag together with its path, and leaves
  // --name paired with its value.
  args.erase(args.begin() + 4, args.begin() + 6);  // no --nodes
  const RunResult result = importTntp(home, args);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("layout: force-directed placement (no node file)"), std::string::npos)
      << result.out;
  // The fixture has 12 links, and 8 lengths are reported as made this way; at 50 km/h a minute of
  // travel gives about 0.83 km.
  EXPECT_NE(result.out.find("lengths: 8 from the free-flow time at 50 km/h"), std::string::npos)
      << result.out;
}

TEST(ImportTntp, BadInputIsOneLineWithStatusOneAndWritesNothing) {
  const fs::path home = initHome("tntp-bad");
  // The spoiled copy lies beside the home, not in it.
  const fs::path trips = home.parent_path() / "tntp-bad-trips.tntp";
  std::string content = readFile(fixtures / "square_trips.txt");
  // Both strings are 17 characters, so only the destination changes and the line count stays as it
  // was. Zone 4 is just past the last zone, 3. If the fixture's spacing changed, find would give
  // npos and replace would throw.
  content.replace(content.find("    1 :    120.0;"), 17, "    4 :    120.0;");
  writeFile(trips, content);
  std::vector<std::string> args = squareArgs();
  args[3] = trips.string();
  const std::string filebib = readFile(home / "filebib");

  const RunResult result = importTntp(home, args);
  EXPECT_EQ(result.status, 1);
  // Comparing the whole of stderr also proves that no second line or usage text follows.
  EXPECT_EQ(result.err, "qelt import-tntp: " + trips.string() +
                            ": line 10: trip to unknown zone 4 (the zones are 1..3)\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(readFile(home / "filebib"), filebib);
  EXPECT_FALSE(fs::exists(home / "import" / "file" / "square.net"));
  EXPECT_FALSE(fs::exists(home / "import" / "file" / "square.hbt"));
}

TEST(ImportTntp, ANameAlreadyListedIsRefusedAndArgumentProblemsAreUsageErrors) {
  const fs::path home = initHome("tntp-usage");
  std::vector<std::string> args = squareArgs();
  args.back() = "sample";
  RunResult result = importTntp(home, args);
  // Status 1 stands for input that is refused, status 2 for a wrong command line, which also
  // prints the usage.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "qelt import-tntp: " + (home / "filebib").string() +
                            ": already lists a network \"sample\"; choose another name\n");

  args.pop_back();
  args.pop_back();  // no --name
  result = importTntp(home, args);
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("no network name given (--name)"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("usage: qelt import-tntp HOME"), std::string::npos) << result.err;

  // The file names are mere placeholders: the complaint expected is about the unit, so the options
  // have to be checked before the files are read.
  result = importTntp(home, {"--net", "a", "--trips", "b", "--name", "c", "--length-unit", "yd"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("--length-unit is km, m, mi or ft, not \"yd\""), std::string::npos)
      << result.err;

  // Help that was asked for goes to stdout with status 0, whereas a usage error puts the same text
  // on stderr.
  result = run(qeltExecutable(), {"import-tntp", "--help"}, home);
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("usage: qelt import-tntp HOME"), std::string::npos);
}

// Berlin-Friedrichshain's planar coordinates all lie between 0 and 2.3: read as degrees, its
// links would come out some 12 km long.
TEST(ImportTntp, CoordinatesThatMayBePlanarAskForTheirKindAndWriteNothing) {
  // This is a common prefix, not a file; the suffixes are added as strings because the path
  // operator would insert a separator.
  const fs::path base = tntpDir / "Berlin-Friedrichshain" / "friedrichshain-center";
  if (!fs::exists(base.string() + "_node.tntp"))
    GTEST_SKIP() << test::absentSharedData(base.string() + "_node.tntp");
  const fs::path home = initHome("tntp-ambiguous");
  const std::string filebib = readFile(home / "filebib");
  const RunResult result = importTntp(
      home, {"--net", base.string() + "_net.tntp", "--trips", base.string() + "_trips.tntp",
             "--nodes", base.string() + "_node.tntp", "--name", "friedrch"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "qelt import-tntp: " + base.string() +
                            "_node.tntp: the coordinates (x 0..2.20214, y 0..2.11142) may be "
                            "planar ones of a small area as well as longitudes and latitudes; "
                            "give --lonlat for longitude and latitude, or the kilometres per "
                            "coordinate unit (--unit-km) for planar coordinates\n");
  EXPECT_EQ(readFile(home / "filebib"), filebib);
  EXPECT_FALSE(fs::exists(home / "import" / "file" / "friedrch.net"));
}

// A published TNTP network, the options its conversion states, and its figures.
struct Published {
  // Serves as the --name value, the home's suffix and the test's name, so keep it to letters and
  // digits and at most eight characters.
  const char* name;
  const char* folder;
  const char* prefix;
  std::vector<std::string> options;
  const char* counts;
};

// GoogleTest finds this by the argument's namespace; without it a failure would show the parameter
// as raw bytes.
void PrintTo(const Published& published, std::ostream* out) {
  *out << published.name;
}

class PublishedTntpRun : public ::testing::TestWithParam<Published> {};

TEST_P(PublishedTntpRun, ImportsToThePublishedCountsAndRunsThroughNetselAndFlowasg) {
  const Published& published = GetParam();
  const fs::path base = tntpDir / published.folder / published.prefix;
  const fs::path net = base.string() + "_net.tntp";
  // The skip returns from the test before a home is made.
  if (!fs::exists(net)) GTEST_SKIP() << test::absentSharedData(net);
  const fs::path home = initHome(std::string("tntp-") + published.name);
  std::vector<std::string> args = {"--net",   net.string(),
                                   "--trips", base.string() + "_trips.tntp",
                                   "--nodes", base.string() + "_node.tntp",
                                   "--name",  published.name};
  args.insert(args.end(), published.options.begin(), published.options.end());
  const RunResult result = importTntp(home, args);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find(published.counts), std::string::npos) << result.out;
  runThroughNetselAndFlowasg(home, published.name);
}

// Friedrichshain needs --unit-km, or its coordinates are refused as ambiguous, as tested above;
// with 1.609344 its x range of 2.20214 becomes about 3.54 km.
INSTANTIATE_TEST_SUITE_P(
    Networks, PublishedTntpRun,
    ::testing::Values(Published{"siouxfls",
                                "SiouxFalls",
                                "SiouxFalls",
                                {"--time-unit", "0.6"},
                                "24 nodes, 76 links, 24 zones, 360600 trips in total"},
                      Published{"friedrch",
                                "Berlin-Friedrichshain",
                                "friedrichshain-center",
                                {"--unit-km", "1.609344", "--time-unit", "none"},
                                "224 nodes, 523 links, 23 zones, 11205.1 trips in total"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace qelt::e2e
