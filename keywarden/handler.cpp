// The key check and the run of one request.
#include "keywarden/handler.h"

#include <optional>

#include "keywarden/fileio.h"
#include "keywarden/keycheck.h"
#include "unitext/unitext.h"

namespace keywarden {
namespace {

// The first value under exactly kKeyHeader; empty when there is no such entry or it has no
// values.
std::string_view requestKey(const types::HeaderTable& header) {
  const auto it = header.find(kKeyHeader);
  if (it == header.end() || it->second.empty()) return {};
  return it->second.front();
}

}  // namespace

int handle(const types::HeaderTable& header, std::string_view /*body*/, const Env& env) {
  const std::string_view key = requestKey(header);
  std::string err;
  const std::optional<std::string> file = readFile(env.secretPath, err);
  if (!file) {
    env.log(err);
    return 1;
  }
  const std::string_view secret = unitext::TrimSpace(*file);
  if (secret.empty()) {
    // An empty secret would let in every request that carries no key: a mounting mistake, so
    // fail closed.
    env.log("the secret file " + env.secretPath + " holds no secret: access denied");
    env.out(kDenied);
    return 0;
  }
  env.log("checking the API key of a request");
  env.out(equalConstantTime(key, secret) ? kUnlocked : kDenied);
  return 0;
}

int serve(std::string_view input, const Env& env) {
  const types::Unmarshaled decoded = types::UnmarshalRequest(input);
  if (decoded.err) {
    env.log(*decoded.err);
    return 1;
  }
  return handle(decoded.req->Header, decoded.req->Body.Raw, env);
}

}  // namespace keywarden
