#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vorlix {

const char* keyName(KeyCode code) {
  switch (code) {
    case KeyCode::character:
      return "character";
    case KeyCode::enter:
      return "enter";
    case KeyCode::backspace:
      return "backspace";
    case KeyCode::del:
      return "del";
    case KeyCode::left:
      return "left";
    case KeyCode::right:
      return "right";
    case KeyCode::home:
      return "home";
    case KeyCode::end:
      return "end";
    case KeyCode::insert:
      return "insert";
    case KeyCode::escape:
      return "escape";
    case KeyCode::controlD:
      return "controlD";
  }
  return "?";
}

void PrintTo(const Key& key, std::ostream* out) {
  *out << keyName(key.code);
  if (key.code == KeyCode::character) *out << " '" << key.character << "'";
}

namespace {

using namespace std::string_literals;

Key character(char c) { return {KeyCode::character, c}; }

constexpr Key enterKey{KeyCode::enter};
constexpr Key backspaceKey{KeyCode::backspace};
constexpr Key delKey{KeyCode::del};
constexpr Key leftKey{KeyCode::left};
constexpr Key rightKey{KeyCode::right};
constexpr Key homeKey{KeyCode::home};
constexpr Key endKey{KeyCode::end};
constexpr Key insertKey{KeyCode::insert};
constexpr Key escapeKey{KeyCode::escape};
constexpr Key controlDKey{KeyCode::controlD};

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
      {"\r", {enterKey}},
      {"\n", {enterKey}},
      {"\x7f", {backspaceKey}},
      {"\x08", {backspaceKey}},
      {"\x04", {controlDKey}},
  });
}

TEST(KeyDecoder, IgnoresOtherControlAndNonAsciiBytes) {
  expectAll({
      {"\t", {}},
      {"\x01", {}},
      {"\x1f", {}},
      {std::string(1, '\0'), {}},
      {"\x80\xff", {}},
      {"\xc3\xa9"
       "a",
       {character('a')}},  // UTF-8 'e' with acute accent, then 'a'.
      {"\xc2\xa9"
       "a",
       {character('a')}},  // the copyright sign, whose first byte begins C1 controls too
      {"\x84\x85\x9c"
       "a",
       {character('a')}},  // C1 controls that begin nothing, ST among them
      {"\xc2\x85\xc2\x9c"
       "a",
       {character('a')}},  // the same in UTF-8
      // A character's last byte is no 8-bit control: s with acute accent and U+201B end in the
      // byte of CSI.
      {"\xc5\x9b"
       "1~",
       {character('1'), character('~')}},
      {"\xe2\x80\x9b"
       "1~",
       {character('1'), character('~')}},
  });
}

TEST(KeyDecoder, DecodesEveryKnownSequence) {
  expectAll({
      {"\x1b[D", {leftKey}},
      {"\x1bOD", {leftKey}},
      {"\x1b[C", {rightKey}},
      {"\x1bOC", {rightKey}},
      {"\x1b[H", {homeKey}},
      {"\x1bOH", {homeKey}},
      {"\x1b[1~", {homeKey}},
      {"\x1b[7~", {homeKey}},
      {"\x1b[F", {endKey}},
      {"\x1bOF", {endKey}},
      {"\x1b[4~", {endKey}},
      {"\x1b[8~", {endKey}},
      {"\x1b[2~", {insertKey}},
      {"\x1b[3~", {delKey}},
      // The numeric keypad in application mode.
      {"\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt",
       {character('0'), character('1'), character('2'), character('3'), character('4')}},
      {"\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy",
       {character('5'), character('6'), character('7'), character('8'), character('9')}},
      {"\x1bOM", {enterKey}},
      {"\x1bO ", {character(' ')}},
      {"\x1bOj\x1bOk\x1bOl\x1bOm",
       {character('*'), character('+'), character(','), character('-')}},
      {"\x1bOn\x1bOo\x1bOX", {character('.'), character('/'), character('=')}},
      // CSI and SS3 as 8-bit and as UTF-8-encoded C1 controls.
      {"\x9b"
       "D",
       {leftKey}},
      {"\x9b"
       "3~",
       {delKey}},
      {"\xc2\x9b"
       "C",
       {rightKey}},
      {"\x8fH", {homeKey}},
      {"\x8fq", {character('1')}},
      {"\xc2\x8fM", {enterKey}},
  });
}

TEST(KeyDecoder, SwallowsUnknownSequencesWhole) {
  // Each is followed by 'x' to show that none of its bytes leaks out as characters.
  expectAll({
      {"\x1b[15~x", {character('x')}},      // F5
      {"\x1b[5~x", {character('x')}},       // Page Up
      {"\x1b[A\x1b[Bx", {character('x')}},  // Up, Down
      {"\x1bOAx", {character('x')}},        // Up in keypad mode
      {"\x1bOPx", {character('x')}},        // F1
      {"\x1b[1;5Cx", {character('x')}},     // Ctrl-Right
      {"\x1b[1;2Dx", {character('x')}},     // Shift-Left
      {"\x1b[3;5~x", {character('x')}},     // Ctrl-Delete
      {"\x1b[?1;2cx", {character('x')}},    // A device attributes report
      {"\x1b[ qx", {character('x')}},       // With an intermediate byte
      {"\x1bO2Px", {character('x')}},       // Shift-F1, as Konsole sends it
      {"\x1bO1;5Dx", {character('x')}},     // Ctrl-Left on the keypad
      {"\x1bO2qx", {character('x')}},       // Shift with the keypad's 1
      {"\x1bOIx", {character('x')}},        // the keypad's Tab
      {"\x9b"
       "15~x",
       {character('x')}},
      {"\xc2\x9b"
       "1;5Cx",
       {character('x')}},
      {"\xc2\x8fPx", {character('x')}},
  });
}

TEST(KeyDecoder, TheLinuxConsolesFunctionKeysGiveNothing) {
  expectAll({
      {"\x1b[[Ax", {character('x')}},  // F1
      {"\x1b[[Bx", {character('x')}},
      {"\x1b[[Cx", {character('x')}},
      {"\x1b[[Dx", {character('x')}},
      {"\x1b[[Ex", {character('x')}},  // F5
      {"\x1b[[\r", {enterKey}},        // broken off: the breaking byte is a key of its own
      {"\x1b[[\x1b[D", {leftKey}},
  });
}

// Mouse reports left on by an earlier program come with every click; none of their bytes types
// anything. An X10 report is ESC [ M and three bytes, each 32 plus a button or a position (so
// DEL and bytes from 0x80 up among them), or 0 past the last position.
TEST(KeyDecoder, MouseReportsGiveNothing) {
  expectAll({
      {"\x1b[M !!x", {character('x')}},                    // left button down at 1,1
      {"\x1b[M#p8x", {character('x')}},                    // released at 80,24
      {"\x1b[M`!!\x1b[Ma!!x", {character('x')}},           // the wheel, twice
      {"\x1b[M \x7f\x7fx", {character('x')}},              // at 95,95
      {"\x1b[M \xff\xffx", {character('x')}},              // at 223,223
      {std::string("\x1b[M \0\0x", 7), {character('x')}},  // past column and row 223
      // A 0 first or second, with a printable byte after it that is still the report's.
      {"\x1b[M`\0"s + "4x", {character('x')}},  // the wheel past column 223, at row 20
      {"\x1b[M\0"s + "44x", {character('x')}},
      {"\x1b[<0;12;5M\x1b[<0;12;5mx", {character('x')}},  // SGR reports
      {"\x1b[32;12;5Mx", {character('x')}},               // an urxvt report
      {"\x1b[I\x1b[Ox", {character('x')}},                // focus in and out
      {"\x1b[200~6\x1b[201~", {character('6')}},          // a pasted 6
      {"\x9bM !!x", {character('x')}},                    // after an 8-bit CSI
      // Mode 1005: each value is one UTF-8 character, two bytes from 0x80 (96 and beyond).
      {"\x1b[M \xc2\x80!x", {character('x')}},         // at column 96, row 1
      {"\x1b[M#\xc3\xa8\xc2\x84x", {character('x')}},  // released at 200,100
      {"\x1b[M\xc2\xa0!!x", {character('x')}},         // button 8 at 1,1
      {"\x1b[M \xdf\xbf\xdf\xbfx", {character('x')}},  // at 2015,2015, the last 1005 tells
      // X10 values from 162 to 191 (the bytes 0xC2 to 0xDF), with no 1005 continuation after them.
      {"\x1b[M \xc2%x", {character('x')}},
      {"\x1b[M !\xc2x", {character('x')}},
      {"\x1b[M \xc2\xc2\xc2x", {character('x')}},
  });
}

// No report holds a byte from 1 to 31: one of those cuts it short, as it does any sequence, and
// is a key of its own, so a line end typed or piped after a broken report is Enter either way.
TEST(KeyDecoder, AMouseReportCutShortGivesNothingAndItsBreakingByteDecoded) {
  expectAll({
      {"\x1b[M\r", {enterKey}},
      {"\x1b[M !\r", {enterKey}},
      {"\x1b[M!\x1b[D", {leftKey}},
      {"\x1b[M\x04", {controlDKey}},
      {"\x1b[M \xc2\r", {enterKey}},
  });
}

// ESC and a byte that starts no sequence, come together, are Alt with a key: both are dropped,
// whatever the byte, and decoding goes on with the next one.
TEST(KeyDecoder, AltWithAKeyGivesNothing) {
  expectAll({
      {"\x1b"s + "1x", {character('x')}},
      {"\x1byx", {character('x')}},
      {"\x1b~x", {character('x')}},
      {"\x1b\\x", {character('x')}},
      {"\x1b\rx", {character('x')}},               // Alt-Enter
      {"\x1b\nx", {character('x')}},               // Alt-Ctrl-J
      {"\x1b\x7fx", {character('x')}},             // Alt-Backspace
      {"\x1b\x08x", {character('x')}},             // Alt-Ctrl-H
      {"\x1b\x04x", {character('x')}},             // Alt-Ctrl-D
      {"\x1b\x01x", {character('x')}},             // Alt-Ctrl-A
      {"\x1b\xc3\xa9x", {character('x')}},         // Alt with a UTF-8 'e' with acute accent
      {"\x1b\x1b[Dx", {character('x')}},           // Alt-Left, as rxvt sends it
      {"\x1b\x1bOHx", {character('x')}},           // Alt-Home in keypad mode
      {"\x1b\x1b[3~x", {character('x')}},          // Alt-Delete
      {"\x1b"s + "5\x1b" + "6\x1b[D", {leftKey}},  // one Alt key after another
      // Alt with a sequence begun by a C1 control, 8-bit or UTF-8-encoded.
      {"\x1b\x9b"
       "D\x1b\xc2\x9b"
       "Cx",
       {character('x')}},
      {"\x1b\x1b[Dx\x9b"
       "D",
       {character('x'), leftKey}},  // with no Alt left over
      {"\x1b\x1b[1\x9b"
       "D",
       {leftKey}},  // a sequence cut short by one
  });
}

// OSC, DCS, APC and PM strings are a terminal's replies to queries; each is followed by 'x' to
// show that none of its bytes leaks out.
TEST(KeyDecoder, ControlStringsGiveNothingUpToTheirEnd) {
  expectAll({
      {"\x1b]11;rgb:0000/0000/0000\x1b\\x", {character('x')}},  // OSC, a colour, ended by ST
      {"\x1b]10;rgb:ffff/ffff/ffff\x07x", {character('x')}},    // ended by BEL
      {"\x1b]lt\xc3\xaftle\x1b\\x", {character('x')}},          // a title in UTF-8
      {"\x1b]0;[D~1\x7f\x1b\\x", {character('x')}},             // bytes that elsewhere are keys
      {"\x1bP1$r0;31m\x1b\\x", {character('x')}},               // DCS, a DECRQSS reply
      {"\x1bP1+r544e=787465726d\x1b\\x", {character('x')}},     // DCS, an XTGETTCAP reply
      {"\x1b_Gi=1;OK\x1b\\x", {character('x')}},                // APC, a kitty graphics reply
      {"\x1b^note\x1b\\x", {character('x')}},                   // PM
      {"\x1bP0$r\x07x", {character('x')}},                      // BEL ends any string
      {"\x1b]0;" + std::string(100'000, 't') + "\x1b\\x", {character('x')}},
      {"\x1b]0;a\x1b\\\x1b[D\x1bP\x1b\\3", {leftKey, character('3')}},
      {"\x1bXstart of string\x1b\\x", {character('x')}},  // SOS
      // 8-bit and UTF-8-encoded introducers, ended by ST in either form, ESC \\ or BEL.
      {"\x9d"
       "0;[D~1\x9cx",
       {character('x')}},
      {"\xc2\x9d"
       "0;[D~1\xc2\x9cx",
       {character('x')}},
      {"\x90"
       "1$r0m\x1b\\x",
       {character('x')}},
      {"\xc2\x90"
       "1$r0m\x9cx",
       {character('x')}},
      {"\x98sos\x9cx", {character('x')}},
      {"\xc2\x98sos\x1b\\x", {character('x')}},
      {"\x9epm\xc2\x9cx", {character('x')}},
      {"\x9f"
       "apc\x9cx",
       {character('x')}},
      {"\xc2\x9f"
       "apc\x07x",
       {character('x')}},
      {"\x1b\xc2\x9d"
       "0;t\x07x",
       {character('x')}},  // after an ESC, as Alt with it
      // Characters whose bytes are those of ST or an introducer: U+015C, U+00A0, U+201D.
      {"\x1b]0;\xc5\x9c[D\xc2\xa0\xe2\x80\x9d\x1b\\x", {character('x')}},
  });
}

// What bounds a string that never ends: a control byte, which no reply holds, ends it and is a
// key of its own; so does an ESC with anything but the backslash of ST after it, the two decoded
// afresh.
TEST(KeyDecoder, AStringCutShortGivesNothingAndWhatCutItIsDecoded) {
  expectAll({
      {"\x1b]0;ab\r", {enterKey}},
      {"\x1bP1$r\x04", {controlDKey}},
      {"\x1b_ab\x08", {backspaceKey}},
      {"\x1b^ab\0"s + "5", {character('5')}},
      {"\x1b]0;ab\x1b[D", {leftKey}},
      {"\x1b]0;ab\x1bOC", {rightKey}},
      {"\x1b]0;ab\x1bx5", {character('5')}},  // Alt-x
      {"\x1b]0;ab\x1b]0;cd\x07"s + "5", {character('5')}},
      {"\x1bXab\r", {enterKey}},
      {"\x9d"
       "0;ab\r",
       {enterKey}},
      // A C1 control ends it too, and acts as it does outside one.
      {"\x1b]0;ab\x9b"
       "D",
       {leftKey}},
      {"\x1bXab\xc2\x9b"
       "D",
       {leftKey}},
      {"\x9d"
       "0;ab\x85"
       "5",
       {character('5')}},
      {"\x1b]0;ab\x9d"
       "0;cd\x9c"
       "5",
       {character('5')}},
  });
}

TEST(KeyDecoder, AbortedSequenceIsDroppedAndItsBreakingByteDecoded) {
  expectAll({
      {"\x1b[1\r", {enterKey}},
      {"\x1b[1\x1b[D", {leftKey}},
      {"\x1b[\xc3", {}},
      {"\x1bO\r", {enterKey}},
      {"\x1bO\x1bOC", {rightKey}},
      {"\x1b[1\x7f", {backspaceKey}},
      {"\x1b[1\x9b"
       "D",
       {leftKey}},
      {"\x1bO2\r", {enterKey}},
      // A parameter byte after an intermediate one cannot continue a sequence.
      {"\x1b[1 2x", {character('2'), character('x')}},
  });
}

TEST(KeyDecoder, DecodesABurstInOrder) {
  expectAll({
      {"ab\x1b[Dc\x1b[3~\x1bOH\x1b[2~z\r",
       {character('a'), character('b'), leftKey, character('c'), delKey, homeKey, insertKey,
        character('z'), enterKey}},
      // Bytes held for one sequence must not leak into the next.
      {"\x1b[1;5C\x1bOD\x1b[4~\x1b[F", {leftKey, endKey, endKey}},
      {"\x1bOq\x9b"
       "D\xc2\x9d"
       "0;t\x9c\x1bOs\x1bOM",
       {character('1'), leftKey, character('3'), enterKey}},
  });
}

TEST(KeyDecoder, ConsumesAndIgnoresAnOverlongParameterRun) {
  const std::string run(1000, '1');
  expectAll({
      {"\x1b[" + run + "~x", {character('x')}},
      {"\x1b[" + run + "D\x1b[D", {leftKey}},
      {"\x1b[" + std::string(1000, ';') + "3~\x1b[3~", {delKey}},
  });
}

TEST_F(KeyDecoderTest, LoneEscWaitsForExpire) {
  EXPECT_FALSE(decoder_.awaitingMore());
  EXPECT_TRUE(feed("\x1b").empty());
  EXPECT_TRUE(decoder_.awaitingMore());
  EXPECT_EQ(decoder_.next(), std::nullopt);

  decoder_.expire();
  EXPECT_FALSE(decoder_.awaitingMore());
  EXPECT_EQ(drain(), std::vector<Key>{escapeKey});

  // The decoder is back to normal afterwards.
  EXPECT_EQ(feed("\x1b[C"), std::vector<Key>{rightKey});
}

// A key pressed after Esc, once the short wait has run out, is a key of its own, the Esc key
// before it. So is a key pressed after Alt with one of the bytes that begin a sequence or a
// string: that Alt key gives nothing, and none of what follows is taken for the sequence.
TEST(KeyDecoder, AKeyAfterTheShortWaitIsAKeyOfItsOwn) {
  const std::vector<Key> digits = {character('2'), character('3')};
  const struct {
    std::string_view before;  // then the wait runs out
    std::string_view after;
    std::vector<Key> keys;
  } cases[] = {
      {"\x1b", "1", {escapeKey, character('1')}},
      {"\x1b", "x", {escapeKey, character('x')}},
      {"\x1b", "\r", {escapeKey, enterKey}},
      {"\x1b", "\x7f", {escapeKey, backspaceKey}},
      {"\x1b", "\x04", {escapeKey, controlDKey}},
      {"\x1b[", "23", digits},  // Alt-[
      {"\x1b[", "D", {character('D')}},
      {"\x1b[", "[A", {character('['), character('A')}},
      {"\x1b[", "M !!", {character('M'), character(' '), character('!'), character('!')}},
      {"\x1bO", "23", digits},  // Alt-O
      {"\x1bO", "p", {character('p')}},
      {"\x1bP", "23", digits},      // Alt-P
      {"\x1b]", "23", digits},      // Alt-]
      {"\x1bX", "23", digits},      // Alt-X
      {"\x1b^", "23", digits},      // Alt-^
      {"\x1b_", "23", digits},      // Alt-_
      {"\x1b\x1b[", "23", digits},  // Alt with Alt-[
      {"\x9b", "23", digits},
      {"\xc2\x9b", "23", digits},
      {"\x8f", "p", {character('p')}},
      {"\x9d", "23", digits},
      {"\xc2\x98", "23", digits},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.before) + "|" + std::string(c.after)));
    KeyDecoder decoder;
    for (char byte : c.before) decoder.feed(static_cast<unsigned char>(byte));
    EXPECT_EQ(decoder.waitForMore(), KeyDecoder::escapeWait);
    decoder.expire();
    for (char byte : c.after) decoder.feed(static_cast<unsigned char>(byte));
    std::vector<Key> keys;
    while (const std::optional<Key> key = decoder.next()) keys.push_back(*key);
    EXPECT_EQ(keys, c.keys);
    EXPECT_FALSE(decoder.awaitingMore());
  }
}

// ESC ESC is Alt-Esc: it waits as a lone ESC does, and gives nothing when the wait runs out.
TEST_F(KeyDecoderTest, EscEscIsAltEscAndGivesNothing) {
  EXPECT_TRUE(feed("\x1b\x1b").empty());
  EXPECT_EQ(decoder_.waitForMore(), KeyDecoder::escapeWait);
  decoder_.expire();
  EXPECT_FALSE(decoder_.awaitingMore());
  EXPECT_TRUE(drain().empty());
  // The next ESC alone is the Esc key again.
  EXPECT_TRUE(feed("\x1b").empty());
  decoder_.expire();
  EXPECT_EQ(drain(), std::vector<Key>{escapeKey});
}

TEST_F(KeyDecoderTest, ALoneEscWaitsBrieflyABegunSequenceLong) {
  const struct {
    std::string_view bytes;
    std::optional<std::chrono::milliseconds> wait;
  } cases[] = {
      {"", std::nullopt},
      {"a", std::nullopt},
      {"\x1b", KeyDecoder::escapeWait},
      {"\x1b[", KeyDecoder::escapeWait},  // Alt-[, or a sequence begun
      {"\x1b[1", KeyDecoder::sequenceWait},
      {"\x1b[1;5", KeyDecoder::sequenceWait},
      {"\x1bO", KeyDecoder::escapeWait},
      {"\x1bO2", KeyDecoder::sequenceWait},
      {"\x1b[[", KeyDecoder::sequenceWait},
      {"\x1b[M", KeyDecoder::sequenceWait},
      {"\x1b[M !", KeyDecoder::sequenceWait},
      {"\x1b[M !\xc2", KeyDecoder::sequenceWait},
      {"\x1b[M !!", std::nullopt},
      {"\x1b[M !\xc2\x80", std::nullopt},
      {"\x1b[D", std::nullopt},
      {"\x1bx", std::nullopt},
      {"\x1b\x1b", KeyDecoder::escapeWait},
      {"\x1b\x1b[", KeyDecoder::escapeWait},
      {"\x1b]", KeyDecoder::escapeWait},
      {"\x1bP", KeyDecoder::escapeWait},
      {"\x1bX", KeyDecoder::escapeWait},
      {"\x1b_", KeyDecoder::escapeWait},
      {"\x1b^", KeyDecoder::escapeWait},
      {"\x1b]0", KeyDecoder::sequenceWait},
      {"\x1bXa", KeyDecoder::sequenceWait},
      {"\x1b]0;title", KeyDecoder::sequenceWait},
      {"\x1b]0;title\x1b", KeyDecoder::sequenceWait},  // most likely ST begun
      {"\x1b]0;title\x07", std::nullopt},
      {"\x1b]0;title\x1b\\", std::nullopt},
      {"\x1b]0;title\x1bx", std::nullopt},
      {"\xc2", std::nullopt},  // a character begun: no sequence yet
      {"\x9b", KeyDecoder::escapeWait},
      {"\xc2\x9b", KeyDecoder::escapeWait},
      {"\x9b"
       "1",
       KeyDecoder::sequenceWait},
      {"\x9d", KeyDecoder::escapeWait},
      {"\xc2\x9d"
       "0;title",
       KeyDecoder::sequenceWait},
      {"\x9d"
       "0;title\xc2",
       KeyDecoder::sequenceWait},
      {"\x9d"
       "0;title\x9c",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    KeyDecoder decoder;
    for (char byte : c.bytes) decoder.feed(static_cast<unsigned char>(byte));
    EXPECT_EQ(decoder.waitForMore(), c.wait);
    EXPECT_EQ(decoder.awaitingMore(), c.wait.has_value());
  }
  // A slow link's bytes a few hundred milliseconds apart are still one key.
  EXPECT_GT(KeyDecoder::sequenceWait, std::chrono::milliseconds(200));
  EXPECT_LE(KeyDecoder::escapeWait, std::chrono::milliseconds(25));
}

TEST_F(KeyDecoderTest, ExpireDropsAHalfReceivedSequence) {
  for (std::string_view half : {"\x1b[", "\x1b[1", "\x1b[1;5", "\x1bO", "\x1b[[", "\x1b[M !",
                                "\x1b\x1b[1", "\x1b]0;ti", "\x1bP1$r", "\x1b]0;ti\x1b", "\x1bXa",
                                "\x9b"
                                "1",
                                "\xc2\x9d"
                                "0;ti",
                                "\x9d"
                                "0;ti\xc2",
                                "\x1b[M \xc2"}) {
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
