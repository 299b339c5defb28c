#include "form/editor.h"

#include <cstring>

#include "console/console.h"

namespace duopager {
namespace {

bool printable(int key) {
    const int ch = key & 0xFF;
    return ch >= 0x20 && ch <= 0x7E;
}

// Closes the gap at `at`: the characters after it move one cell left and
// the last cell becomes blank.
void delete_at(LineEdit& e, int at) {
    std::memmove(e.buf + at, e.buf + at + 1, e.len - 1 - at);
    e.buf[e.len - 1] = ' ';
}

void draw(const LineEdit& e, int from, int to) {
    console::gotoxy(e.x + from, e.y);
    for (int i = from; i < to; ++i) console::putch(static_cast<unsigned char>(e.buf[i]));
}

constexpr EditChange kNothingChanged{true, 0, 0};

EditChange backspace(LineEdit& e) {
    if (e.pos == 0) return kNothingChanged;
    delete_at(e, --e.pos);
    return {true, e.pos, e.len};
}

EditChange left(LineEdit& e) {
    if (e.pos > 0) --e.pos;
    return kNothingChanged;
}

EditChange right(LineEdit& e) {
    if (e.pos < e.len - 1) ++e.pos;
    return kNothingChanged;
}

// Opens a blank at the edit position; the last cell's character is lost.
EditChange insert(LineEdit& e) {
    std::memmove(e.buf + e.pos + 1, e.buf + e.pos, e.len - 1 - e.pos);
    e.buf[e.pos] = ' ';
    return {true, e.pos, e.len};
}

EditChange delete_here(LineEdit& e) {
    delete_at(e, e.pos);
    return {true, e.pos, e.len};
}

// The keys the editor handles itself, besides the printable ones.
struct EditKey {
    int key;
    EditChange (*apply)(LineEdit&);
};

constexpr EditKey kEditKeys[] = {
    {console::kKeyBackspace, backspace}, {console::kKeyLeft, left},
    {console::kKeyRight, right},         {console::kKeyInsert, insert},
    {console::kKeyDelete, delete_here},
};

}  // namespace

EditChange apply_key(LineEdit& e, int key) {
    if (printable(key)) {
        const int at = e.pos;
        e.buf[at] = static_cast<char>(key & 0xFF);
        if (e.pos < e.len - 1) ++e.pos;  // typing on in the last cell keeps replacing it
        return {true, at, at + 1};
    }
    for (const EditKey& k : kEditKeys)
        if (k.key == key) return k.apply(e);
    return {false, 0, 0};
}

void begin_edit(LineEdit& e) {
    e.buf[e.len] = '\0';
    for (int i = static_cast<int>(std::strlen(e.buf)); i < e.len; ++i) e.buf[i] = ' ';
    e.pos = 0;
    console::gotoxy(e.x, e.y);
    console::_setcursortype(console::kNormalCursor);
}

bool edit_key(LineEdit& e, int key) {
    const EditChange change = apply_key(e, key);
    if (!change.handled) return false;
    if (change.from < change.to) draw(e, change.from, change.to);
    console::gotoxy(e.x + e.pos, e.y);
    return true;
}

void end_edit(LineEdit& e) {
    int lead = 0;
    while (lead < e.len && e.buf[lead] == ' ') ++lead;
    std::memmove(e.buf, e.buf + lead, e.len - lead);
    std::memset(e.buf + e.len - lead, ' ', lead);
    draw(e, 0, e.len);
    for (int i = e.len - 1; i >= 0 && e.buf[i] == ' '; --i) e.buf[i] = '\0';
    console::_setcursortype(console::kNoCursor);
}

int get_string(int x, int y, char* buf, int len) {
    LineEdit edit{x, y, buf, len, 0};
    begin_edit(edit);
    for (;;) {
        const int key = console::bioskey(0);
        if (!edit_key(edit, key)) {
            end_edit(edit);
            return key;
        }
    }
}

}  // namespace duopager
