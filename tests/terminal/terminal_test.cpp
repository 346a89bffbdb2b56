// The terminal side without a terminal: prompts, quit lines, and the open
// state the statement reader shows while it waits for its next byte.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "statements/statement_reader.h"
#include "terminal/byte_source.h"
#include "terminal/interrupts.h"
#include "terminal/prompt.h"
#include "terminal/terminal_input.h"
#include "tests/fakes/fake_ql_client.h"

namespace tarnwick {
namespace {

TEST(Prompt, NamesTheEngineAndTheDatabase) {
  EXPECT_EQ(prompt_name("sqlite::memory:", "Tarnwick"), "sqlite:memory");
  EXPECT_EQ(prompt_name("sqlite:/tmp/shop.db", "Tarnwick"), "sqlite:/tmp/shop.db");
  EXPECT_EQ(prompt_name("127.0.0.1", "ann"), "postgres:ann");  // the server's default database
  EXPECT_EQ(prompt_name("postgresql://ann:secret@db.example/shop?sslmode=require", "x"), "postgres:shop");
  EXPECT_EQ(prompt_name("postgres://db.example", "x"), "postgres:postgres");
}

TEST(Prompt, SignShowsWhatIsOpen) {
  EXPECT_EQ(prompt_text("sqlite:memory", false, OpenText::none), "sqlite:memory=> ");
  EXPECT_EQ(prompt_text("sqlite:memory", true, OpenText::none), "sqlite:memory-> ");
  EXPECT_EQ(prompt_text("sqlite:memory", true, OpenText::quote), "sqlite:memory'> ");
  EXPECT_EQ(prompt_text("sqlite:memory", false, OpenText::comment), "sqlite:memory*> ");
}

TEST(QuitLine, BackslashQAlwaysQuitAndExitOnlyBetweenStatements) {
  EXPECT_TRUE(is_quit_line("\\q", false));
  EXPECT_TRUE(is_quit_line("  \\q ", true));
  EXPECT_TRUE(is_quit_line("quit", false));
  EXPECT_TRUE(is_quit_line(" EXIT\t", false));
  EXPECT_FALSE(is_quit_line("exit", true));  // a word of the open statement
  EXPECT_FALSE(is_quit_line("quit;", false));  // the console command does that one
  EXPECT_FALSE(is_quit_line("quitter", false));
  EXPECT_FALSE(is_quit_line("\\qx", false));
}

// A source that notes the reader's open state each time a byte is asked for.
class RecordingSource final : public ByteSource {
 public:
  explicit RecordingSource(std::string text) : text_(std::move(text)) {}
  std::vector<OpenText> states;

  int32_t getc() override {
    states.push_back(open_text());
    return position_ < text_.size() ? static_cast<unsigned char>(text_[position_++]) : -1;
  }
  int32_t ungetc(int32_t c) override {
    --position_;
    return c;
  }

 private:
  std::string text_;
  size_t position_ = 0;
};

void ignore(char*, bool*) {}

TEST(ReaderOpenState, FollowsQuotesAndComments) {
  auto owned = std::make_unique<RecordingSource>("a'b''c'/*x*/;");
  RecordingSource* source = owned.get();
  morvane::iFile file;
  file.adopt(std::move(owned));
  StatementBuffer buffer;
  bool stop = false;
  read_statements(file, buffer, ignore, &stop);
  release(buffer);
  using O = OpenText;
  // Asked for: a ' b ' ' c ' / (read ahead inside the quote; put back into
  // the reader's window, so not asked for again) * x * / ; (end)
  std::vector<OpenText> expected{O::none,  O::none,    O::quote,   O::quote,   O::quote,
                                 O::quote, O::quote,   O::quote,   O::none,    O::comment,
                                 O::comment, O::comment, O::none, O::none};
  EXPECT_EQ(source->states, expected);
  EXPECT_EQ(open_text(), OpenText::none);
}

// Waits up to two seconds for the watcher thread to have cancelled `count`
// times in all.
bool cancels_reach(int32_t count) {
  for (int i = 0; i < 200 && fake_ql::cancels() < count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return fake_ql::cancels() == count;
}

TEST(Interrupts, CtrlCCancelsTheRunningStatementAndEndsOnlyARunWithoutTerminal) {
  fake_ql::reset();
  install_interrupts();
  take_interrupt();

  // At a terminal, at the prompt: recorded, nothing to cancel.
  set_interactive(true);
  set_cancel_target(0);
  raise(SIGINT);
  EXPECT_TRUE(take_interrupt());
  EXPECT_FALSE(take_interrupt());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(fake_ql::cancels(), 0);

  // At a terminal, while a statement runs: it is cancelled, the shell goes on.
  set_cancel_target(7);
  raise(SIGINT);
  EXPECT_TRUE(cancels_reach(1));
  EXPECT_FALSE(run_interrupted());

  // Without a terminal the run ends (the last case: a second Ctrl-C would
  // now end the process).
  set_interactive(false);
  raise(SIGINT);
  EXPECT_TRUE(cancels_reach(2));
  EXPECT_TRUE(run_interrupted());
  set_cancel_target(0);
}

}  // namespace
}  // namespace tarnwick
