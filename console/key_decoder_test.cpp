#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vorlix {

const char* keyName(KeyCode code) {
  switch (code) {
    case KeyCode::character: return "character";
    case KeyCode::enter: return "enter";
    case KeyCode::backspace: return "backspace";
    case KeyCode::del: return "del";
    case KeyCode::left: return "left";
    case KeyCode::right: return "right";
    case KeyCode::home: return "home";
    case KeyCode::end: return "end";
    case KeyCode::insert: return "insert";
    case KeyCode::escape: return "escape";
    case KeyCode::controlD: return "controlD";
  }
  return "?";
}

void PrintTo(const Key& key, std::ostream* out) {
  *out << keyName(key.code);
  if (key.code == KeyCode::character) *out << " '" << key.character << "'";
}

namespace {

Key character(char c) { return {KeyCode::character, c}; }

constexpr Key kEnter{KeyCode::enter};
constexpr Key kBackspace{KeyCode::backspace};
constexpr Key kDel{KeyCode::del};
constexpr Key kLeft{KeyCode::left};
constexpr Key kRight{KeyCode::right};
constexpr Key kHome{KeyCode::home};
constexpr Key kEnd{KeyCode::end};
constexpr Key kInsert{KeyCode::insert};
constexpr Key kEscape{KeyCode::escape};
constexpr Key kControlD{KeyCode::controlD};

class KeyDecoderTest : public ::testing::Test {
 protected:
  // Feeds the bytes and returns every key they completed.
  std::vector<Key> feed(std::string_view bytes) {
    for (char byte : bytes) decoder_.feed(static_cast<unsigned char>(byte));
    return drain();
  }

  std::vector<Key> drain() {
    std::vector<Key> keys;
    while (const std::optional<Key> key = decoder_.next()) keys.push_back(*key);
    return keys;
  }

  KeyDecoder decoder_;
};

struct Case {
  std::string bytes;
  std::vector<Key> keys;
};

// Each case runs on a fresh decoder and must leave no sequence pending.
void expectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (char byte : c.bytes) {
      decoder.feed(static_cast<unsigned char>(byte));
      while (const std::optional<Key> key = decoder.next()) keys.push_back(*key);
    }
    EXPECT_EQ(keys, c.keys);
    EXPECT_FALSE(decoder.awaitingMore());
  }
}

TEST(KeyDecoder, DecodesSingleBytes) {
  expectAll({
      {"a", {character('a')}},
      {" ", {character(' ')}},
      {"~", {character('~')}},
      {"[", {character('[')}},
      {"\r", {kEnter}},
      {"\n", {kEnter}},
      {"\x7f", {kBackspace}},
      {"\x08", {kBackspace}},
      {"\x04", {kControlD}},
  });
}

TEST(KeyDecoder, IgnoresOtherControlAndNonAsciiBytes) {
  expectAll({
      {"\t", {}},
      {"\x01", {}},
      {"\x1f", {}},
      {std::string(1, '\0'), {}},
      {"\x80\xff", {}},
      {"\xc3\xa9" "a", {character('a')}},  // UTF-8 'e' with acute accent, then 'a'.
  });
}

TEST(KeyDecoder, DecodesEveryKnownSequence) {
  expectAll({
      {"\x1b[D", {kLeft}},     {"\x1bOD", {kLeft}},     {"\x1b[C", {kRight}},
      {"\x1bOC", {kRight}},    {"\x1b[H", {kHome}},     {"\x1bOH", {kHome}},
      {"\x1b[1~", {kHome}},    {"\x1b[7~", {kHome}},    {"\x1b[F", {kEnd}},
      {"\x1bOF", {kEnd}},      {"\x1b[4~", {kEnd}},     {"\x1b[8~", {kEnd}},
      {"\x1b[2~", {kInsert}},  {"\x1b[3~", {kDel}},
  });
}

TEST(KeyDecoder, SwallowsUnknownSequencesWhole) {
  // Each is followed by 'x' to show that none of its bytes leaks out as characters.
  expectAll({
      {"\x1b[15~x", {character('x')}},    // F5
      {"\x1b[5~x", {character('x')}},     // Page Up
      {"\x1b[A\x1b[Bx", {character('x')}},  // Up, Down
      {"\x1bOAx", {character('x')}},      // Up in keypad mode
      {"\x1bOPx", {character('x')}},      // F1
      {"\x1b[1;5Cx", {character('x')}},   // Ctrl-Right
      {"\x1b[1;2Dx", {character('x')}},   // Shift-Left
      {"\x1b[3;5~x", {character('x')}},   // Ctrl-Delete
      {"\x1b[?1;2cx", {character('x')}},  // A device attributes report
      {"\x1b[ qx", {character('x')}},     // With an intermediate byte
  });
}

TEST(KeyDecoder, EscFollowedByAnotherByteIsTwoKeys) {
  expectAll({
      {"\x1bx", {kEscape, character('x')}},
      {"\x1b\r", {kEscape, kEnter}},
      {"\x1b\x7f", {kEscape, kBackspace}},
      {"\x1b\x1b[D", {kEscape, kLeft}},
      {"\x1b\x01", {kEscape}},
  });
}

TEST(KeyDecoder, AbortedSequenceIsDroppedAndItsBreakingByteDecoded) {
  expectAll({
      {"\x1b[1\r", {kEnter}},
      {"\x1b[1\x1b[D", {kLeft}},
      {"\x1b[\xc3", {}},
      {"\x1bO\r", {kEnter}},
      {"\x1bO\x1bOC", {kRight}},
  });
}

TEST(KeyDecoder, DecodesABurstInOrder) {
  expectAll({
      {"ab\x1b[Dc\x1b[3~\x1bOH\x1b[2~z\r",
       {character('a'), character('b'), kLeft, character('c'), kDel, kHome, kInsert,
        character('z'), kEnter}},
      // Bytes held for one sequence must not leak into the next.
      {"\x1b[1;5C\x1bOD\x1b[4~\x1b[F", {kLeft, kEnd, kEnd}},
  });
}

TEST(KeyDecoder, ConsumesAndIgnoresAnOverlongParameterRun) {
  const std::string run(1000, '1');
  expectAll({
      {"\x1b[" + run + "~x", {character('x')}},
      {"\x1b[" + run + "D\x1b[D", {kLeft}},
      {"\x1b[" + std::string(1000, ';') + "3~\x1b[3~", {kDel}},
  });
}

TEST_F(KeyDecoderTest, LoneEscWaitsForExpire) {
  EXPECT_FALSE(decoder_.awaitingMore());
  EXPECT_TRUE(feed("\x1b").empty());
  EXPECT_TRUE(decoder_.awaitingMore());
  EXPECT_EQ(decoder_.next(), std::nullopt);

  decoder_.expire();
  EXPECT_FALSE(decoder_.awaitingMore());
  EXPECT_EQ(drain(), std::vector<Key>{kEscape});

  // The decoder is back to normal afterwards.
  EXPECT_EQ(feed("\x1b[C"), std::vector<Key>{kRight});
}

TEST_F(KeyDecoderTest, EscEscGivesOneEscAndWaitsOnTheSecond) {
  EXPECT_EQ(feed("\x1b\x1b"), std::vector<Key>{kEscape});
  EXPECT_TRUE(decoder_.awaitingMore());
  decoder_.expire();
  EXPECT_EQ(drain(), std::vector<Key>{kEscape});
}

TEST_F(KeyDecoderTest, ExpireDropsAHalfReceivedSequence) {
  for (std::string_view half : {"\x1b[", "\x1b[1", "\x1b[1;5", "\x1bO"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(half)));
    EXPECT_TRUE(feed(half).empty());
    EXPECT_TRUE(decoder_.awaitingMore());
    decoder_.expire();
    EXPECT_FALSE(decoder_.awaitingMore());
    EXPECT_TRUE(drain().empty());
    // What follows is decoded from scratch, not as the rest of the dropped sequence.
    EXPECT_EQ(feed("~D"), (std::vector<Key>{character('~'), character('D')}));
  }
}

TEST_F(KeyDecoderTest, ExpireWithNothingPendingChangesNothing) {
  decoder_.feed('a');
  decoder_.expire();
  EXPECT_EQ(drain(), std::vector<Key>{character('a')});
}

}  // namespace
}  // namespace vorlix
