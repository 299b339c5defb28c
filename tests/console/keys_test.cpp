// The key decoder: terminal input, as bytes or curses key codes, to BIOS codes.
#include <curses.h>  // key code values
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys.h"

namespace console::keys {
namespace {

std::vector<int> decode_all(const std::string& bytes) {
    std::vector<int> codes;
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = at + bytes.size();
    for (int code; (code = decode(&at, end)) != kNothing;) codes.push_back(code);
    return codes;
}

struct ByteCase {
    const char* what;
    std::string bytes;
    std::vector<int> codes;
};

class Bytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(Bytes, DecodeToBiosCodes) { EXPECT_EQ(decode_all(GetParam().bytes), GetParam().codes); }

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
        ByteCase{"CtrlLRedraws", "\x0c", {kRedraw}},
        ByteCase{"EscAlone", "\x1b", {kKeyEsc}},
        ByteCase{"EscTwice", "\x1b\x1b", {kKeyEsc, kKeyEsc}},
        ByteCase{"EscThenEnter", "\x1b\r", {kKeyEsc, kKeyEnter}},
        ByteCase{"ShiftTab", "\x1b[Z", {kKeyShiftTab}},
        ByteCase{"Arrows", "\x1b[A\x1b[B\x1bOC\x1bOD", {kKeyUp, kKeyDown, kKeyRight, kKeyLeft}},
        ByteCase{"EditingKeys", "\x1b[2~\x1b[3~\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[5~\x1b[6~",
                 {kKeyInsert, kKeyDelete, kKeyHome, kKeyEnd, kKeyHome, kKeyEnd, kKeyPgUp, kKeyPgDn}},
        ByteCase{"FunctionKeys", "\x1bOP\x1b[15~\x1b[21~\x1b[23~\x1b[24~\x1b[[A",
                 {0x3B00, 0x3F00, 0x4400, 0x8500, 0x8600, 0x3B00}},
        ByteCase{"CtrlEnterModifyOtherKeys", "\x1b[27;5;13~", {kKeyCtrlEnter}},
        ByteCase{"CtrlEnterCsiU", "\x1b[13;5u", {kKeyCtrlEnter}},
        ByteCase{"UnknownSequenceIsOneKey", "\x1b[1;5Ax", {kKeyOther, 0x2D78}},
        ByteCase{"AltLetterIsOneKey", "\x1bxy", {kKeyOther, 0x1579}},
        ByteCase{"AltArrowAsEscPrefixIsOneKey", "\x1b\x1b[Ax", {kKeyOther, 0x2D78}},
        ByteCase{"OverlongSequenceIsOneKey", "\x1b[1;2;3;4;5;6;7;8;9;10;11~a", {kKeyOther, 0x1E61}},
        ByteCase{"SequenceCutByControlByte", "\x1b[1\r", {kKeyOther, kKeyEnter}},
        ByteCase{"Utf8CharactersAreOneKeyEach", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80" "a",
                 {kKeyOther, kKeyOther, kKeyOther, 0x1E61}},
        ByteCase{"BrokenUtf8", "\x80\xe2" "a", {kKeyOther, kKeyOther, 0x1E61}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Keys, EveryPrintableCharacterKeepsItsByteAndHasAScanCode) {
    for (int c = 0x20; c < 0x7F; ++c) {
        const int code = from_ascii(c);
        EXPECT_EQ(code & 0xFF, c) << c;
        EXPECT_NE(code >> 8, 0) << c;
    }
}

// A source that has nothing pending at the kNothing entries, as a terminal
// between two keystrokes.
struct Script {
    std::vector<int> units;
    std::size_t at = 0;
};

int next_scripted(void* self) {
    Script* s = static_cast<Script*>(self);
    return s->at < s->units.size() ? s->units[s->at++] : kNothing;
}

std::vector<int> read_all(std::vector<int> units) {
    Script script{std::move(units)};
    Decoder d{{next_scripted, &script}};
    std::vector<int> codes;
    while (script.at < script.units.size() || d.held != kNothing) {
        const int code = read_key(d);
        if (code != kNothing) codes.push_back(code);
    }
    return codes;
}

TEST(Keys, EscFollowedByAKeyAfterAPauseIsTwoKeys) {
    EXPECT_EQ(read_all({0x1b, kNothing, 'a'}), (std::vector<int>{kKeyEsc, 0x1E61}));
    EXPECT_EQ(read_all({0x1b, kNothing, 0x1b, '[', 'A'}), (std::vector<int>{kKeyEsc, kKeyUp}));
    EXPECT_EQ(read_all({0x1b, 'a'}), (std::vector<int>{kKeyOther}));  // together: Alt+a
    // Together with a key that curses decoded: Alt+Up; a resize stays apart.
    EXPECT_EQ(read_all({0x1b, KEY_UP, 'a'}), (std::vector<int>{kKeyOther, 0x1E61}));
    EXPECT_EQ(read_all({0x1b, KEY_RESIZE}), (std::vector<int>{kKeyEsc, kResize}));
}

TEST(Keys, CursesCodes) {
    const struct {
        int unit;
        int code;
    } cases[] = {
        {KEY_UP, kKeyUp},           {KEY_DOWN, kKeyDown},           {KEY_LEFT, kKeyLeft},
        {KEY_RIGHT, kKeyRight},     {KEY_IC, kKeyInsert},           {KEY_DC, kKeyDelete},
        {KEY_HOME, kKeyHome},       {KEY_END, kKeyEnd},             {KEY_PPAGE, kKeyPgUp},
        {KEY_NPAGE, kKeyPgDn},      {KEY_BTAB, kKeyShiftTab},       {KEY_BACKSPACE, kKeyBackspace},
        {KEY_ENTER, kKeyEnter},     {kCursesCtrlEnter, kKeyCtrlEnter}, {KEY_F(1), 0x3B00},
        {KEY_F(10), 0x4400},        {KEY_F(11), 0x8500},            {KEY_F(12), 0x8600},
        {KEY_RESIZE, kResize},      {KEY_SLEFT, kKeyOther},         {KEY_F(13), kKeyOther},
    };
    for (const auto& c : cases) EXPECT_EQ(read_all({c.unit}), std::vector<int>{c.code}) << c.unit;
}

}  // namespace
}  // namespace console::keys
