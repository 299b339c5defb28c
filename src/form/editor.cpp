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

}  // namespace

EditChange apply_key(LineEdit& e, int key) {
    const int last = e.len - 1;
    const int at = e.pos;
    if (printable(key)) {
        e.buf[at] = static_cast<char>(key & 0xFF);
        if (e.pos < last) ++e.pos;  // typing on in the last cell keeps replacing it
        return {true, at, at + 1};
    }
    switch (key) {
        case console::kKeyBackspace:
            if (e.pos == 0) return {true, 0, 0};
            delete_at(e, --e.pos);
            return {true, e.pos, e.len};
        case console::kKeyLeft:
            if (e.pos > 0) --e.pos;
            return {true, 0, 0};
        case console::kKeyRight:
            if (e.pos < last) ++e.pos;
            return {true, 0, 0};
        case console::kKeyInsert:
            std::memmove(e.buf + at + 1, e.buf + at, last - at);  // the last cell's character is lost
            e.buf[at] = ' ';
            return {true, at, e.len};
        case console::kKeyDelete:
            delete_at(e, at);
            return {true, at, e.len};
        default:
            return {false, 0, 0};
    }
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
