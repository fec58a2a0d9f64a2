#include "console/key_decoder.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace vorlix {
namespace {

constexpr unsigned char escapeByte = 0x1B;

// A sequence after its ESC: the introducer ('[' or 'O'), any parameter bytes, the final byte.
struct KnownSequence {
  std::string_view tail;
  Key key;
};

constexpr Key typed(char c) { return {KeyCode::character, c}; }

// Every form in which current terminals send the keys the line editor uses: xterm and VT
// (ESC [ D), keypad mode (ESC O D), the VT220 editing keys (ESC [ 1 ~) and rxvt (ESC [ 7 ~); and
// the numeric keypad in application mode, as the VT220 and xterm send it.
constexpr std::array<KnownSequence, 33> knownSequences{{
    {"[D", {KeyCode::left}},    {"OD", {KeyCode::left}},  {"[C", {KeyCode::right}},
    {"OC", {KeyCode::right}},   {"[H", {KeyCode::home}},  {"OH", {KeyCode::home}},
    {"[1~", {KeyCode::home}},   {"[7~", {KeyCode::home}}, {"[F", {KeyCode::end}},
    {"OF", {KeyCode::end}},     {"[4~", {KeyCode::end}},  {"[8~", {KeyCode::end}},
    {"[2~", {KeyCode::insert}}, {"[3~", {KeyCode::del}},  {"Op", typed('0')},
    {"Oq", typed('1')},         {"Or", typed('2')},       {"Os", typed('3')},
    {"Ot", typed('4')},         {"Ou", typed('5')},       {"Ov", typed('6')},
    {"Ow", typed('7')},         {"Ox", typed('8')},       {"Oy", typed('9')},
    {"OM", {KeyCode::enter}},   {"O ", typed(' ')},       {"Oj", typed('*')},
    {"Ok", typed('+')},         {"Ol", typed(',')},       {"Om", typed('-')},
    {"On", typed('.')},         {"Oo", typed('/')},       {"OX", typed('=')},
}};

// The C1 control codes that begin a sequence or a string; ESC and the byte 0x40 below each is
// its 7-bit form.
constexpr unsigned char ss3Code = 0x8F;
constexpr unsigned char dcsCode = 0x90;
constexpr unsigned char sosCode = 0x98;
constexpr unsigned char csiCode = 0x9B;
constexpr unsigned char oscCode = 0x9D;
constexpr unsigned char pmCode = 0x9E;
constexpr unsigned char apcCode = 0x9F;
constexpr unsigned char c1Offset = 0x40;

constexpr bool isPrintable(unsigned char byte) { return byte >= 0x20 && byte <= 0x7E; }
constexpr bool isParameter(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
constexpr bool isIntermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
constexpr bool isFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
constexpr bool isC1(unsigned char byte) { return byte >= 0x80 && byte <= 0x9F; }
constexpr bool isContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }
// The first byte of a two-byte UTF-8 character, U+0080 to U+07FF.
constexpr bool isTwoByteLead(unsigned char byte) { return byte >= 0xC2 && byte <= 0xDF; }

/// The continuation bytes that follow `lead` in a UTF-8 character; 0 for a byte that begins none.
constexpr int continuationsAfter(unsigned char lead) {
  if (lead >= 0xC0 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF7) return 3;
  return 0;
}

}  // namespace

void KeyDecoder::feed(unsigned char byte) {
  // A byte that begins a key of its own comes with no Alt before it.
  if (state_ == State::ground && utf8Left_ == 0) alt_ = false;
  switch (state_) {
    case State::ground:
      feedGround(byte);
      break;
    case State::escape:
      feedEscape(byte);
      break;
    case State::csi:
      feedCsi(byte);
      break;
    case State::ss3:
      feedSs3(byte);
      break;
    case State::linuxKey:
      feedLinuxKey(byte);
      break;
    case State::mouseReport:
      feedMouseReport(byte);
      break;
    case State::controlString:
      feedControlString(byte);
      break;
    case State::stringEscape:
      feedStringEscape(byte);
      break;
  }
}

void KeyDecoder::expire() {
  if (state_ == State::escape && !alt_) keys_.push_back({KeyCode::escape});
  state_ = State::ground;
  introduced_ = false;
  mouseLead_ = false;
  utf8Left_ = 0;
  c1Lead_ = false;
}

bool KeyDecoder::awaitingMore() const { return state_ != State::ground; }

std::optional<std::chrono::milliseconds> KeyDecoder::waitForMore() const {
  if (state_ == State::ground) return std::nullopt;
  if (state_ == State::escape || introduced_) return escapeWait;
  return sequenceWait;
}

std::optional<Key> KeyDecoder::next() {
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

KeyDecoder::Unit KeyDecoder::takeUnit(unsigned char byte) {
  if (utf8Left_ > 0 && isContinuation(byte)) {
    --utf8Left_;
    const bool c1 = c1Lead_ && isC1(byte);
    c1Lead_ = false;
    return c1 ? Unit{Unit::Kind::c1, byte} : Unit{Unit::Kind::character};
  }
  // Whatever character was in progress is cut short: this byte starts afresh.
  utf8Left_ = 0;
  c1Lead_ = false;
  if (byte < 0x80) return {Unit::Kind::ascii, byte};
  if (isC1(byte)) return {Unit::Kind::c1, byte};
  utf8Left_ = continuationsAfter(byte);
  c1Lead_ = byte == 0xC2;
  return {Unit::Kind::character};
}

void KeyDecoder::feedGround(unsigned char byte) {
  const Unit unit = takeUnit(byte);
  if (unit.kind == Unit::Kind::c1) {
    startC1(unit.value);
    return;
  }
  // Non-ASCII characters are keys the line editor has no use for.
  if (unit.kind == Unit::Kind::character) return;
  if (isPrintable(byte)) {
    keys_.push_back(typed(static_cast<char>(byte)));
    return;
  }
  switch (byte) {
    case escapeByte:
      startEscape();
      break;
    case '\r':
    case '\n':
      keys_.push_back({KeyCode::enter});
      break;
    case 0x7F:
    case 0x08:
      keys_.push_back({KeyCode::backspace});
      break;
    case 0x04:
      keys_.push_back({KeyCode::controlD});
      break;
    default:
      // Other control bytes are keys the line editor has no use for.
      break;
  }
}

void KeyDecoder::startEscape() {
  state_ = State::escape;
  alt_ = false;
}

void KeyDecoder::startC1(unsigned char code) {
  switch (code) {
    case csiCode:
      startSequence(State::csi);
      break;
    case ss3Code:
      startSequence(State::ss3);
      break;
    case oscCode:
    case dcsCode:
    case sosCode:
    case pmCode:
    case apcCode:
      state_ = State::controlString;
      introduced_ = true;
      break;
    default:
      // ST with no string to end, and the C1 controls that begin nothing.
      state_ = State::ground;
      break;
  }
}

void KeyDecoder::feedEscape(unsigned char byte) {
  if (byte == escapeByte) {
    // Alt with whatever the second ESC begins: the Esc key, a sequence or another Alt key.
    alt_ = true;
    return;
  }
  state_ = State::ground;
  if (byte >= 0x40 && byte <= 0x5F) {
    // The 7-bit form of a C1 control: an introducer begins its sequence; any other is Alt with
    // a key.
    startC1(static_cast<unsigned char>(byte + c1Offset));
    if (state_ != State::ground) return;
  }
  // Alt with a key, its byte come within the escape wait: dropped with the ESC, a control byte
  // too (Alt-Enter is ESC CR). A byte from 0x80 up gives nothing unless it begins a C1 control,
  // which then begins Alt with its sequence, as ESC ESC [ does.
  if (byte >= 0x80) {
    alt_ = true;
    feedGround(byte);
  }
}

void KeyDecoder::decodeAfresh(unsigned char byte) {
  state_ = State::ground;
  alt_ = false;
  feedGround(byte);
}

void KeyDecoder::startSequence(State state) {
  state_ = state;
  introduced_ = true;
  heldCount_ = 0;
  overlong_ = false;
  intermediate_ = false;
}

void KeyDecoder::hold(unsigned char byte) {
  if (heldCount_ < held_.size()) {
    held_[heldCount_++] = static_cast<char>(byte);
  } else {
    overlong_ = true;  // Still consumed up to its final byte, then ignored.
  }
}

void KeyDecoder::feedCsi(unsigned char byte) {
  const bool first = std::exchange(introduced_, false);
  if (first && byte == '[') {
    state_ = State::linuxKey;
  } else if (first && byte == 'M') {
    // ESC [ M with no parameters: a mouse report, whose three values follow raw.
    state_ = State::mouseReport;
    mouseValuesLeft_ = mouseReportValues;
    mouseLead_ = false;
  } else if (isParameter(byte) && !intermediate_) {
    hold(byte);
  } else if (isIntermediate(byte)) {
    intermediate_ = true;
    hold(byte);
  } else if (isFinal(byte)) {
    state_ = State::ground;
    if (!overlong_) finishSequence('[', byte);
  } else {
    // Cannot continue a CSI sequence: drop what was held and take the byte afresh.
    decodeAfresh(byte);
  }
}

void KeyDecoder::feedSs3(unsigned char byte) {
  introduced_ = false;
  if (isParameter(byte)) {
    hold(byte);  // a modifier, as in ESC O 2 P
    return;
  }
  if (isPrintable(byte)) {
    state_ = State::ground;
    if (!overlong_) finishSequence('O', byte);
  } else {
    decodeAfresh(byte);
  }
}

void KeyDecoder::feedLinuxKey(unsigned char byte) {
  // ESC [ [ and one letter: F1 to F5 on the Linux console, keys the line editor has no use for.
  if (isPrintable(byte)) {
    state_ = State::ground;
  } else {
    decodeAfresh(byte);
  }
}

void KeyDecoder::mouseValueDone() {
  if (--mouseValuesLeft_ == 0) state_ = State::ground;
}

void KeyDecoder::feedMouseReport(unsigned char byte) {
  if (std::exchange(mouseLead_, false)) {
    if (isContinuation(byte)) {
      mouseValueDone();  // mode 1005: the lead and this byte are one value
      return;
    }
    // X10: the byte before was a value of its own, and this one comes after it.
    mouseValueDone();
    if (state_ != State::mouseReport) {
      decodeAfresh(byte);
      return;
    }
  }
  // Each value is 32 plus a button or a position, one byte up to 255 or one UTF-8 character, or
  // 0 for a position past the last one an X10 byte can tell: a byte from 1 to 31 is none of
  // them, and breaks the report off to be decoded afresh, as a control byte breaks off any
  // sequence. A line end, in a pipe or typed, so ends a report cut short in the same way.
  if (byte >= 0x01 && byte < 0x20) {
    decodeAfresh(byte);
  } else if (isTwoByteLead(byte)) {
    mouseLead_ = true;
  } else {
    mouseValueDone();
  }
}

void KeyDecoder::feedControlString(unsigned char byte) {
  introduced_ = false;
  const Unit unit = takeUnit(byte);
  if (unit.kind == Unit::Kind::character) return;  // a character of the string
  if (unit.kind == Unit::Kind::c1) {
    // A C1 control, 8-bit or UTF-8-encoded: ST ends the string; any other ends it too, and acts
    // as it would outside one.
    state_ = State::ground;
    alt_ = false;
    startC1(unit.value);
  } else if (byte == escapeByte) {
    // Most likely the start of ST, the string's end, so waited for as long as the string.
    state_ = State::stringEscape;
  } else if (byte < 0x20) {
    // A control byte no reply holds: it ends the string and is decoded as its own key. BEL, the
    // end of an xterm OSC reply, is one that gives nothing.
    decodeAfresh(byte);
  }
  // Every other byte, printable or DEL, belongs to the string.
}

void KeyDecoder::feedStringEscape(unsigned char byte) {
  if (byte == '\\') {
    state_ = State::ground;  // ST: the string has ended
  } else {
    // No ST: the string ends cut short, and the ESC begins a key of its own.
    startEscape();
    feedEscape(byte);
  }
}

void KeyDecoder::finishSequence(char introducer, unsigned char finalByte) {
  std::array<char, maxHeldBytes + 2> tail{};
  std::size_t length = 0;
  tail[length++] = introducer;
  for (std::size_t i = 0; i < heldCount_; ++i) tail[length++] = held_[i];
  tail[length++] = static_cast<char>(finalByte);
  const std::string_view received(tail.data(), length);
  const auto known =
      std::find_if(knownSequences.begin(), knownSequences.end(),
                   [received](const KnownSequence& entry) { return entry.tail == received; });
  if (known != knownSequences.end() && !alt_) keys_.push_back(known->key);
}

}  // namespace vorlix
