/*
 * Condenses the inputs of a scenario or a step into one SHA-256 value. Calls to add and addFile
 * chain, each feeding the same OpenSSL context, and hex closes it, so it comes last and once. The
 * order of the parts counts as much as their contents.
 */
#include "commands/study/StudyDigest.h"

#include <openssl/evp.h>

#include <fstream>
#include <iterator>

#include "shell/FatalError.h"

namespace qelt::study {

struct Digest::Context {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(md); }
};

Digest::Digest() : context_(std::make_unique<Context>()) {
  EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr);
}

Digest::~Digest() = default;

Digest& Digest::add(std::string_view part) {
  // "ab" then "c" goes in as "2:ab1:c", "a" then "bc" as "1:a2:bc".
  const std::string length = std::to_string(part.size()) + ":";
  EVP_DigestUpdate(context_->md, length.data(), length.size());
  EVP_DigestUpdate(context_->md, part.data(), part.size());
  return *this;
}

Digest& Digest::addFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw FatalError(path.string(), "cannot be read");
  const std::string contents((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  if (file.bad()) throw FatalError(path.string(), "cannot be read");
  // Only the last part of the path counts, so moving a file to another directory keeps the digest.
  add(path.filename().string());
  return add(contents);
}

std::string Digest::hex() {
  unsigned char bytes[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(context_->md, bytes, &size);
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

}  // namespace qelt::study
