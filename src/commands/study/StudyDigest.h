// SHA-256 digests (OpenSSL's libcrypto) of the inputs a scenario or a step depends on.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace qelt::study {

class Digest {
 public:
  Digest();
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  // Adds a text, framed by its length, so that two parts never run into each other.
  Digest& add(std::string_view part);
  // Adds a file's name and its contents; a file that cannot be read is a FatalError.
  Digest& addFile(const std::filesystem::path& path);
  // The digest in lower-case hex (64 digits); the digest ends here.
  std::string hex();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace qelt::study
