// --timeout=N against a server that accepts connections and never answers:
// the wait gives up after about N seconds, not N times the library's
// connection time-outs. The messages of a wait or a connection that fails
// never show a password of the host text.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/run_binary.h"
#include "tests/support/file/temp_dir.h"

namespace tarnwick::e2e {
namespace {

// A loopback port that accepts connections and never answers.
class SilentServer {
 public:
  SilentServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 64) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "no listening socket";
      return;
    }
    port_ = std::to_string(ntohs(address.sin_port));
  }
  ~SilentServer() {
    if (listener_ >= 0) close(listener_);
  }
  const std::string& port() const { return port_; }

 private:
  int listener_ = -1;
  std::string port_;
};

class ServerWait : public morvane::testing::TempDirTest {};

TEST_F(ServerWait, ASilentServerEndsTheWaitAfterAboutTimeoutSeconds) {
  SilentServer server;
  const auto start = std::chrono::steady_clock::now();
  RunResult run = run_tarnwick({"--host=127.0.0.1", "--port=" + server.port(), "--timeout=3"}, "select 1;\n",
                               dir_);
  const auto elapsed = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(run.exit_code, 255);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("Fatal : ", 0), 0u) << run.err;
  // A hang guard, not a speed figure: three attempts used to take a minute.
  EXPECT_LT(elapsed, std::chrono::seconds(12));
}

// A URI names its own port: the wait's message shows the URI as given.
TEST_F(ServerWait, TheMessageAboutAURIShowsNoOtherPort) {
  SilentServer server;
  const std::string uri = "postgresql://ann@127.0.0.1:" + server.port() + "/shop";
  RunResult run = run_tarnwick({"--host=" + uri, "--timeout=1"}, "select 1;\n", dir_);
  EXPECT_EQ(run.exit_code, 255);
  EXPECT_EQ(run.err, "Fatal : no answer from the server at " + uri +
                        " within 1000 ms (the last of 1 attempt(s) one second apart, --timeout=1)\n");
}

// Hosts whose password libpq or the library quote back: while waiting
// (--timeout=1, standard error) and when connecting (the "Fatal : " line).
TEST_F(ServerWait, NoMessageShowsThePasswordOfTheHostText) {
  SilentServer server;
  struct Case {
    std::string host;
    std::string password;
    bool wait;
    bool quoted = true;  // the message quotes the host text, masked
  };
  const std::string silent = "postgresql://ann:Sesame42@127.0.0.1:" + server.port() + "/shop";
  const Case cases[] = {
      {"postgresql://ann:Sesame42@[::1/shop", "Sesame42", true},  // the URI quoted whole
      {"postgresql://ann:Sesame42@[::1/shop", "Sesame42", false},
      {"postgresql://ann:Se%zzame@127.0.0.1/shop", "Se%zzame", true},  // the password quoted alone
      {"postgresql://ann:Se%zzame@127.0.0.1/shop", "Se%zzame", false},
      // A key=value connection string: libpq reads it and never quotes it back.
      {"host=127.0.0.1 port=1 password=Sesame42", "Sesame42", true, false},
      {"host=127.0.0.1 port=1 password=Sesame42", "Sesame42", false, false},
      {silent, "Sesame42", true},  // no answer
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"--host=" + c.host};
    if (c.wait) arguments.push_back("--timeout=1");
    RunResult run = run_tarnwick(arguments, "select 1;\n", dir_);
    const std::string shown = run.out + run.err;
    EXPECT_EQ(run.exit_code, c.wait ? 255 : 253) << c.host << shown;
    EXPECT_EQ(shown.find(c.password), std::string::npos) << shown;
    if (c.quoted) {
      EXPECT_NE(shown.find("xxxxx"), std::string::npos) << shown;
    }
  }
}

}  // namespace
}  // namespace tarnwick::e2e
