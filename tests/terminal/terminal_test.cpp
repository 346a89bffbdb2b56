// The terminal side without a terminal: prompts, quit lines, and the
// reader fed a typed line at a time.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "statements/statement_reader.h"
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

// Typed lines fed to the reader one at a time: what it returns, and what
// it says is open each time it asks for the next line (the prompt's sign).
TEST(FedReader, AsksForLinesAndSaysWhatIsOpen) {
  struct Case {
    Dialect dialect;
    std::vector<std::string> lines;
    std::string asked;  // per request: n(one) - (statement) ' (quote) * (comment)
    std::vector<std::string> statements;
  };
  const Case cases[] = {
      {Dialect::postgres, {"select 1;", "select", "2; select 3;"}, "nn-n", {"select 1;", " select 2;", " select 3;"}},
      {Dialect::postgres, {"select 'a", "b';"}, "n'n", {"select 'a\nb';"}},
      {Dialect::postgres, {"/* a", " /* b */", "*/ select $$", "$$;"}, "n**$n", {" select $$\n$$;"}},
      {Dialect::sqlite, {"create trigger t after insert on a begin /* x", "*/ select 1; end;"}, "n*n",
       {"create trigger t after insert on a begin /* x\n*/ select 1; end;"}},
      {Dialect::postgres, {"\\x", "select 1;"}, "nnn", {"\\x", "select 1;"}},
  };
  for (const Case& c : cases) {
    StatementBuffer buffer;
    ReaderOptions options;
    options.dialect = c.dialect;
    std::string asked;
    std::vector<std::string> statements;
    {
      StatementReader reader(nullptr, buffer, options);
      size_t next_line = 0;
      for (;;) {
        Statement statement = reader.next();
        if (statement.step == ReadStep::end) break;
        if (statement.step != ReadStep::more_input) {
          std::string text(statement.text, statement.length);
          if (text.find_first_not_of(' ') != std::string::npos) statements.push_back(text);
          continue;
        }
        asked += statement.open == OpenText::quote     ? '\''
                 : statement.open == OpenText::dollar  ? '$'
                 : statement.open == OpenText::paren   ? '('
                 : statement.open == OpenText::comment ? '*'
                 : statement.statement_open            ? '-'
                                                       : 'n';
        if (next_line == c.lines.size()) {
          reader.end_input();
        } else {
          reader.feed_line(c.lines[next_line++] + "\n");
        }
      }
    }
    release(buffer);
    EXPECT_EQ(asked, c.asked) << c.lines[0];
    EXPECT_EQ(statements, c.statements) << c.lines[0];
  }
}

// Ctrl-C at a prompt throws the open statement away, quotes and all.
TEST(FedReader, DiscardForgetsTheOpenStatement) {
  StatementBuffer buffer;
  ReaderOptions options;
  options.dialect = Dialect::postgres;
  {
    StatementReader reader(nullptr, buffer, options);
    reader.feed_line("select 'open\n");
    EXPECT_EQ(reader.next().open, OpenText::quote);
    reader.discard();
    Statement waiting = reader.next();
    EXPECT_EQ(waiting.step, ReadStep::more_input);
    EXPECT_EQ(waiting.open, OpenText::none);
    EXPECT_FALSE(waiting.statement_open);
    reader.feed_line("select 2;\n");
    EXPECT_STREQ(reader.next().text, "select 2;");
  }
  release(buffer);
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
