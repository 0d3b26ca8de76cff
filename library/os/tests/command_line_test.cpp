/*
 * Checks how a flat command line becomes an argument vector and how a process's arguments become a
 * flat line again. The splitting tests go through one helper, which builds the vector, copies its
 * words out and checks the null that ends it, so each test compares plain strings. The joining
 * test feeds an ordinary argv array instead.
 */
#include "library/os/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vrel {
namespace {

std::vector<std::string> split(const char* line) {
  ArgumentVector arguments;
  const int argc = build_argument_vector(line, &arguments);
  std::vector<std::string> words(arguments.argv, arguments.argv + argc);
  EXPECT_EQ(arguments.argv[argc], nullptr);
  return words;
}

// A blank ends the word before it, even an empty one. So "a  b" holds an empty word between its
// two blanks and " a" starts with one, while the end of the line adds no empty word after "a b ".
TEST(CommandLine, WordsEndAtEachBlank) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", {"application"}},
      {nullptr, {"application"}},
      {"a", {"application", "a"}},
      {"a  b", {"application", "a", "", "b"}},
      {"a b ", {"application", "a", "b"}},
      {" a", {"application", "", "a"}},
      {"-c2 /j4 data", {"application", "-c2", "/j4", "data"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split(c.line), c.words) << (c.line ? c.line : "(null)");
}

TEST(CommandLine, LongWordsAreCutAndExtraWordsDropped) {
  const std::string long_word(100, 'x');
  // The cut word loses its tail up to the blank, so the tail does not turn up as a word of its
  // own.
  const auto words = split((long_word + " next").c_str());
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[1], std::string(ARGUMENT_SIZE - 1, 'x'));
  EXPECT_EQ(words[2], "next");

  std::string many;
  for (int i = 1; i <= 40; ++i) many += std::to_string(i) + " ";
  const auto kept = split(many.c_str());
  ASSERT_EQ(kept.size(), static_cast<size_t>(ARGUMENT_SLOTS));
  // Index 0 holds "application", so the number n lands at index n.
  EXPECT_EQ(kept[31], "31");
}

TEST(CommandLine, ProcessArgumentsJoinWithSingleBlanks) {
  char program[] = "vrel", first[] = "-c2", second[] = "/cdrom";
  char* argv[] = {program, first, second, nullptr};
  EXPECT_EQ(join_command_line(3, argv), "-c2 /cdrom");
  EXPECT_EQ(join_command_line(1, argv), "");
}

}  // namespace
}  // namespace vrel
