// The key decoder: terminal input, as bytes or curses key codes, to BIOS codes.
#include <curses.h>  // key code values
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys.h"

namespace console::keys {
namespace {

// Decodes a whole input at once. decode() moves the pointer past what it used and returns kNothing
// when no key is left. Since the end is known there is no waiting: a sequence cut off there, such
// as Esc [ 1 3 ; 5, comes out as one kKeyOther.
std::vector<int> decode_all(const std::string& bytes) {
    std::vector<int> codes;
    // Seen as unsigned, the bytes of UTF-8 characters stay in the range 0x80 to 0xFF; a plain char
    // may be signed and make them negative.
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = at + bytes.size();
    for (int code; (code = decode(&at, end)) != kNothing;) codes.push_back(code);
    return codes;
}

// The expected code of a character beyond ASCII: its code point on top of kKeyText. ASCII
// characters don't use it; they have BIOS codes with the scan code in the high byte and the
// character in the low one, so "a" is 0x1E61.
constexpr int text(char32_t c) { return kKeyText + static_cast<int>(c); }

struct ByteCase {
    // Becomes the test's name, so it must be unique in the list and hold only letters, digits and
    // underscores.
    const char* what;
    // Some literals are split, as in "\x01" "a", because a hex escape takes every hex digit that
    // follows and would swallow the letter. A zero byte cannot be given this way, since the string
    // would end there.
    std::string bytes;
    std::vector<int> codes;
};

class Bytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(Bytes, DecodeToBiosCodes) { EXPECT_EQ(decode_all(GetParam().bytes), GetParam().codes); }

// In reported keys the number after the semicolon is one more than the sum of the modifiers: Shift
// 1, Alt 2, Ctrl 4, Super 8, Caps Lock 64, Num Lock 128. So 97;5 is Ctrl+a, 0x1E01, and 97;133 is
// the same with Num Lock on, 1 + 4 + 128. In UTF-8 a cut but valid beginning is one other key,
// while the 2 + 3 + 4 bytes of the overlong, surrogate and out-of-range forms make nine.
INSTANTIATE_TEST_SUITE_P(
    Keys, Bytes,
    ::testing::Values(
        ByteCase{"Letters", "aAzZ", {0x1E61, 0x1E41, 0x2C7A, 0x2C5A}},
        ByteCase{"DigitsAndPunctuation", "1!0 ~/.", {0x0231, 0x0221, 0x0B30, 0x3920, 0x297E, 0x352F, 0x342E}},
        ByteCase{"Enter", "\r", {kKeyEnter}},
        ByteCase{"LineFeedIsCtrlEnter", "\n", {kKeyCtrlEnter}},
        ByteCase{"Tab", "\t", {kKeyTab}},
        ByteCase{"BackspaceAsDelAndAsBs", "\x7f\x08", {kKeyBackspace, kKeyBackspace}},
        ByteCase{"CtrlLetter", "\x01\x1a", {0x1E01, 0x2C1A}},
        ByteCase{"CtrlC", "\x03", {kKeyCtrlC}},
        ByteCase{"CtrlLRedraws", "\x0c", {kRedraw}},
        ByteCase{"EscAlone", "\x1b", {kKeyEsc}},
        ByteCase{"ShiftTab", "\x1b[Z", {kKeyShiftTab}},
        ByteCase{"Arrows", "\x1b[A\x1b[B\x1bOC\x1bOD", {kKeyUp, kKeyDown, kKeyRight, kKeyLeft}},
        ByteCase{"EditingKeys", "\x1b[2~\x1b[3~\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[5~\x1b[6~",
                 {kKeyInsert, kKeyDelete, kKeyHome, kKeyEnd, kKeyHome, kKeyEnd, kKeyPgUp, kKeyPgDn}},
        ByteCase{"FunctionKeys", "\x1bOP\x1b[15~\x1b[21~\x1b[23~\x1b[24~\x1b[[A\x1b[P",
                 {0x3B00, 0x3F00, 0x4400, 0x8500, 0x8600, 0x3B00, 0x3B00}},
        ByteCase{"ApplicationKeypad", "\x1bOp\x1bOy\x1bOn\x1bOM", {0x0B30, 0x0A39, 0x342E, kKeyEnter}},
        // Esc followed at once by a byte that starts no sequence: Alt with a key.
        ByteCase{"AltEnter", "\x1b\r", {kKeyOther}},
        ByteCase{"AltTab", "\x1b\t", {kKeyOther}},
        ByteCase{"AltBackspace", "\x1b\x7f", {kKeyOther}},
        ByteCase{"AltEsc", "\x1b\x1b", {kKeyOther}},
        ByteCase{"AltLetter", "\x1bxy", {kKeyOther, 0x1579}},
        ByteCase{"CtrlAltLetter", "\x1b\x01" "a", {kKeyOther, 0x1E61}},
        ByteCase{"AltUtf8Character", "\x1b\xc3\xa9" "a", {kKeyOther, 0x1E61}},
        ByteCase{"AltShiftP", "\x1bP", {kKeyOther}},
        ByteCase{"ThreeEscs", "\x1b\x1b\x1b", {kKeyOther, kKeyEsc}},
        ByteCase{"AltArrowAsEscPrefix", "\x1b\x1b[Ax", {kKeyOther, 0x2D78}},
        ByteCase{"UnknownSequenceIsOneKey", "\x1b[1;5Ax", {kKeyOther, 0x2D78}},
        ByteCase{"OverlongSequenceIsOneKey", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13~a", {kKeyOther, 0x1E61}},
        ByteCase{"SequenceCutByControlByte", "\x1b[1\r", {kKeyOther, kKeyEnter}},
        ByteCase{"SequenceCutAtTheEnd", "\x1b[13;5", {kKeyOther}},
        // Reported keys: xterm's modifyOtherKeys, CSI u (mlterm, kitty, tmux).
        ByteCase{"CtrlEnterModifyOtherKeys", "\x1b[27;5;13~", {kKeyCtrlEnter}},
        ByteCase{"CtrlEnterCsiU", "\x1b[13;5u", {kKeyCtrlEnter}},
        ByteCase{"CtrlShiftEnter", "\x1b[13;6u\x1b[27;6;13~", {kKeyCtrlEnter, kKeyCtrlEnter}},
        ByteCase{"CtrlJReported", "\x1b[106;5u\x1b[27;5;106~", {kKeyCtrlEnter, kKeyCtrlEnter}},
        ByteCase{"CtrlCReported", "\x1b[99;5u\x1b[27;5;99~", {kKeyCtrlC, kKeyCtrlC}},
        ByteCase{"CtrlLetterReported", "\x1b[97;5u\x1b[65;6u\x1b[122;5u", {0x1E01, 0x1E01, 0x2C1A}},
        ByteCase{"ShiftLetterReported", "\x1b[82;2u\x1b[114;2u\x1b[27;2;82~", {0x1352, 0x1352, 0x1352}},
        ByteCase{"PrintableReported", "\x1b[46u\x1b[46;2u\x1b[33;2u", {0x342E, 0x342E, 0x0221}},
        ByteCase{"EnterTabBackspaceEscReported", "\x1b[13u\x1b[9u\x1b[127u\x1b[27u\x1b[13;2u",
                 {kKeyEnter, kKeyTab, kKeyBackspace, kKeyEsc, kKeyEnter}},
        ByteCase{"ShiftTabReported", "\x1b[9;2u\x1b[27;2;9~", {kKeyShiftTab, kKeyShiftTab}},
        ByteCase{"AltReportedIsOther", "\x1b[13;3u\x1b[97;3u\x1b[27;7;13~\x1b[27;3u",
                 {kKeyOther, kKeyOther, kKeyOther, kKeyOther}},
        ByteCase{"SuperAndModifiedEscAreOther", "\x1b[97;9u\x1b[27;5u\x1b[9;5u",
                 {kKeyOther, kKeyOther, kKeyOther}},
        ByteCase{"LockModifiersIgnored", "\x1b[97;133u\x1b[13;69u", {0x1E01, kKeyCtrlEnter}},
        ByteCase{"UnusedCodesAreOther", "\x1b[57441;2u\x1b[1u\x1b[91;5u", {kKeyOther, kKeyOther, kKeyOther}},
        ByteCase{"ReportedBeyondAscii", "\x1b[233u\x1b[233;2u\x1b[55555u", {text(0xE9), text(0xE9), kKeyOther}},
        ByteCase{"SubParametersSkipped", "\x1b[97:65;2:1u", {0x1E41}},
        ByteCase{"KeypadReported", "\x1b[57399u\x1b[57408u\x1b[57409u\x1b[57414u\x1b[57414;5u",
                 {0x0B30, 0x0A39, 0x342E, kKeyEnter, kKeyCtrlEnter}},
        // The terminal's answers to the start-up queries are not keys.
        ByteCase{"Replies", "\x1b[?1u\x1b[?62;22c\x1b[>41;379;0c\x1bP>|xterm(379)\x1b\\\x1b[>4;1ma",
                 {kReply, kReply, kReply, kReply, kReply, 0x1E61}},
        ByteCase{"StringCutByEsc", "\x1bP>|x\x1b[A", {kKeyOther, kKeyUp}},
        // UTF-8: each printable character one text key; bad bytes one other key each.
        ByteCase{"Utf8Characters", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80" "a",
                 {text(0xE9), text(0x20AC), text(0x1F600), 0x1E61}},
        ByteCase{"BrokenUtf8", "\x80\xe2" "a", {kKeyOther, kKeyOther, 0x1E61}},
        ByteCase{"CutUtf8", "\xe2\x82" "a\xe2\x82", {kKeyOther, 0x1E61, kKeyOther}},
        ByteCase{"OverlongAndSurrogate", "\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80",
                 {kKeyOther, kKeyOther, kKeyOther, kKeyOther, kKeyOther, kKeyOther, kKeyOther, kKeyOther,
                  kKeyOther}},
        ByteCase{"C1ControlIsOther", "\xc2\x85", {kKeyOther}}),
    [](const auto& info) { return std::string(info.param.what); });

// Covers 0x20 to 0x7E. Callers can take the character from the low byte, and a high byte of zero
// would mean a key without a scan code. A report with modifier 1, which is none, must give the
// same code as the plain byte.
TEST(Keys, EveryPrintableCharacterKeepsItsByteAndHasAScanCode) {
    for (int c = 0x20; c < 0x7F; ++c) {
        const int code = from_ascii(c);
        EXPECT_EQ(code & 0xFF, c) << c;
        EXPECT_NE(code >> 8, 0) << c;
        EXPECT_EQ(from_report(c, 1), code) << c;
    }
}

// A source that has nothing pending at the kNothing entries, as a terminal
// between two reads.  At kExpire the caller has waited for the rest of a key.
constexpr int kExpire = -50;

// The units are what a terminal source can return: bytes, curses key codes, or one of the two
// pause marks. The position is shared: next_scripted() moves it on and read_all() looks at it to
// see what was read last.
struct Script {
    std::vector<int> units;
    std::size_t at = 0;
};

// The decoder's source function, with the script behind the untyped pointer. Both pause marks
// reach the decoder as kNothing, and so does the end of the script however often it is asked; only
// read_all() can tell a short pause from an expired wait.
int next_scripted(void* self) {
    Script* s = static_cast<Script*>(self);
    if (s->at >= s->units.size()) return kNothing;
    const int unit = s->units[s->at++];
    return unit == kExpire ? kNothing : unit;
}

// Plays the part of the program's input loop: reads keys, and calls expire() only where the wait
// for the rest of a key is over, which is at a kExpire mark or at the end of the script.
std::vector<int> read_all(std::vector<int> units) {
    Script script{std::move(units)};
    Decoder d{{next_scripted, &script}};
    std::vector<int> codes;
    // The end of the script alone is not enough to stop: the decoder may still keep a unit it has
    // read ahead or the beginning of a key, and the last keys would be lost.
    while (script.at < script.units.size() || d.held != kNothing || pending(d)) {
        int code = read_key(d);
        // Looked up after read_key(), which moves the position, so at - 1 is the unit it took
        // last. In Esc [ 1 kExpire 3 u the first read ends at the mark with nothing, expire()
        // turns the part into kKeyOther, and "3" is then read as a key of its own.
        const bool waited = script.at >= script.units.size() || script.units[script.at - 1] == kExpire;
        if (code == kNothing && waited) code = expire(d);
        // Plain pauses give no key and are left out, so the result shows only keys, whatever the
        // number of reads.
        if (code != kNothing) codes.push_back(code);
    }
    return codes;
}

// Esc is special: a pause right after it settles that it was a key by itself, even without
// kExpire. Bytes that come together with it make it an Alt prefix or the start of a sequence.
TEST(Keys, EscFollowedByAKeyAfterAPauseIsTwoKeys) {
    EXPECT_EQ(read_all({0x1b, kNothing, 'a'}), (std::vector<int>{kKeyEsc, 0x1E61}));
    // Without the pause these same bytes are a single kKeyOther, the case AltArrowAsEscPrefix
    // above.
    EXPECT_EQ(read_all({0x1b, kNothing, 0x1b, '[', 'A'}), (std::vector<int>{kKeyEsc, kKeyUp}));
    EXPECT_EQ(read_all({0x1b, kNothing, 0x1b}), (std::vector<int>{kKeyEsc, kKeyEsc}));
    EXPECT_EQ(read_all({0x1b, 'a'}), (std::vector<int>{kKeyOther}));  // together: Alt+a
    // Together with a key that curses decoded: Alt+Up; a resize stays apart.
    EXPECT_EQ(read_all({0x1b, KEY_UP, 'a'}), (std::vector<int>{kKeyOther, 0x1E61}));
    // A resize is an event and not a key, so it cannot be combined with Alt; merged into kKeyOther
    // it would never reach the screen code.
    EXPECT_EQ(read_all({0x1b, KEY_RESIZE}), (std::vector<int>{kKeyEsc, kResize}));
}

// Once more than a lone Esc has come, a pause does not end the key: Esc [ 1 3, a pause and ; 5 u
// are still one Ctrl+Enter, and the three bytes of U+20AC may be parted in the same way.
TEST(Keys, KeyInTwoReadsIsOneKey) {
    EXPECT_EQ(read_all({0x1b, '[', '1', '3', kNothing, ';', '5', 'u'}), std::vector<int>{kKeyCtrlEnter});
    EXPECT_EQ(read_all({0xe2, kNothing, 0x82, 0xac}), std::vector<int>{text(0x20AC)});
    // Once the wait is over, the part that came is one other key.
    EXPECT_EQ(read_all({0x1b, '[', '1', kExpire, '3', 'u'}), (std::vector<int>{kKeyOther, 0x0433, 0x1675}));
    // The expired lead byte is given up alone and must not take the next byte with it, so "a"
    // still arrives as 0x1E61.
    EXPECT_EQ(read_all({0xe2, kExpire, 'a'}), (std::vector<int>{kKeyOther, 0x1E61}));
}

// Long input must be handled by loops and not by a call for each byte, which could exhaust the
// stack at these lengths. In the last check one other key takes in 255 of the 300,000 letters and
// the remaining 299,745 are keys of their own, 299,746 in all.
TEST(Keys, FloodsInConstantStack) {
    // A paste of 300,000 Esc bytes: Alt+Esc pairs, never an Esc, one key per pair.
    const std::string escs(300000, '\x1b');
    const std::vector<int> keys = decode_all(escs);
    ASSERT_EQ(keys.size(), 150000u);
    // Ends at the first wrong key, so a broken decoder doesn't print up to 150,000 failures.
    for (const int k : keys) ASSERT_EQ(k, kKeyOther);
    // One endless sequence and one endless string are one key each.
    EXPECT_EQ(decode_all("\x1b[" + std::string(300000, '1') + "~a"), (std::vector<int>{kKeyOther, 0x1E61}));
    // A string longer than any answer ends as one other key; the rest are keys.
    EXPECT_EQ(decode_all("\x1bP" + std::string(300000, 'x')).size(), 1 + 300000u - 255u);
}

// Which keys came in a reported form with a modifier: what shows that tmux
// passes modified keys on.
TEST(Keys, ModifiedReportsAreNoted) {
    // The mark needs both a reported form and a real modifier. 97;65 is 1 + 64, Caps Lock alone,
    // and doesn't count; the arrow with 1;5 has Ctrl but comes in the older form, which says
    // nothing about reporting. A key that ends as kKeyOther, such as 57441;2, still counts.
    const struct {
        const char* bytes;
        bool modified;
    } cases[] = {
        {"\x1b[13;5u", true},     {"\x1b[27;5;13~", true},  {"\x1b[13;2u", true},  {"\x1b[32;2u", true},
        {"\x1b[97;3u", true},     {"\x1b[57441;2u", true},  {"\x1b[13u", false},   {"\x1b[97;1u", false},
        {"\x1b[97;65u", false},   {"\x1b[1;5A", false},     {"\x1b[Z", false},     {"\x1b[15;5~", false},
        {"\x1b[?1u", false},      {"a", false},              {"\n", false},
    };
    for (const auto& c : cases) {
        Script script{{}};
        for (const char* b = c.bytes; *b != '\0'; ++b) script.units.push_back(static_cast<unsigned char>(*b));
        Decoder d{{next_scripted, &script}};
        // One call must use up the whole sequence, as the check for "a" below would otherwise meet
        // its rest. The failure text starts behind the first byte to keep a raw Esc out of the
        // log.
        EXPECT_NE(read_key(d), kNothing) << c.bytes + 1;
        EXPECT_EQ(d.modified, c.modified) << c.bytes + 1;
        // Adding to the script is fine after the decoder was made: it holds the address of the
        // Script, not of the vector's storage, which may move.
        script.units.push_back('a');  // the next key is read with the mark cleared
        EXPECT_EQ(read_key(d), 0x1E61);
        EXPECT_FALSE(d.modified) << c.bytes + 1;
    }
}

// Curses key codes lie above 0xFF, so they share one stream of units with plain bytes and cannot
// be mistaken for them. F1 to F10 have the scan codes 0x3B to 0x44, F11 and F12 have 0x85 and
// 0x86, all with a zero character byte; F13 is expected as kKeyOther.
TEST(Keys, CursesCodes) {
    const struct {
        int unit;
        int code;
    } cases[] = {
        {KEY_UP, kKeyUp},           {KEY_DOWN, kKeyDown},           {KEY_LEFT, kKeyLeft},
        {KEY_RIGHT, kKeyRight},     {KEY_IC, kKeyInsert},           {KEY_DC, kKeyDelete},
        {KEY_HOME, kKeyHome},       {KEY_END, kKeyEnd},             {KEY_PPAGE, kKeyPgUp},
        {KEY_NPAGE, kKeyPgDn},      {KEY_BTAB, kKeyShiftTab},       {KEY_BACKSPACE, kKeyBackspace},
        {KEY_ENTER, kKeyEnter},     {KEY_F(1), 0x3B00},
        {KEY_F(10), 0x4400},        {KEY_F(11), 0x8500},            {KEY_F(12), 0x8600},
        {KEY_RESIZE, kResize},      {KEY_SLEFT, kKeyOther},         {KEY_F(13), kKeyOther},
    };
    for (const auto& c : cases) EXPECT_EQ(read_all({c.unit}), std::vector<int>{c.code}) << c.unit;
}

}  // namespace
}  // namespace console::keys
