// How a failure travels inside the library until it is written into the
// caller's ClientError record.
#pragma once

#include <cstdint>
#include <string>

#include "ql_client/ql_client.h"

namespace ql {

struct Failure {
  int32_t code = QL_OK;  // one of the QL_ERR_ codes, QL_OK when nothing failed
  std::string text;      // the message, in the session's encoding

  bool failed() const { return code != QL_OK; }
};

inline Failure failure(int32_t code, std::string text) { return Failure{code, std::move(text)}; }

// `text` with the passwords it may carry replaced by "xxxxx": the password
// of a connection URI ("scheme://user:PASSWORD@host"), the value of
// "password=" (a key=value connection string or a URI parameter), and the
// password of the host text `connection` wherever it stands quoted (libpq
// quotes it alone when it cannot decode it). For every message built while
// connecting, which may quote the host text.
std::string mask_passwords(std::string text, const std::string& connection);

// Writes `failure` into `error` (which may be null): the code always, the
// text only when the code is not 0, cut to fit and NUL-terminated.
void report(ClientError* error, const Failure& failure);

}  // namespace ql
