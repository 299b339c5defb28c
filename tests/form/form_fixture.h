// A fresh job, a fresh in-memory console and the form on its first field.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/memory.h"
#include "form/form.h"
#include "driver.h"
#include "pages/settings.h"

namespace duopager::testing {

class FormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings = Settings{};
        console::memory::reset();
        field = 0;
    }

    Settings settings;  // what the form edits
    Lanes lanes;
    RunRecord record{};

    // Queues the keys of a test case: each string as typed characters, each
    // number as a key code.
    struct Key {
        Key(int c) : code(c) {}
        Key(const char* typed) : text(typed), code(-1) {}
        std::string text;
        int code;
    };
    static std::vector<int> codes(const std::vector<Key>& keys) {
        std::vector<int> out;
        for (const Key& k : keys) {
            if (k.code >= 0) out.push_back(k.code);
            for (const unsigned char ch : k.text) out.push_back(ch);
        }
        return out;
    }
    static void press(const std::vector<Key>& keys) {
        for (const int code : codes(keys)) console::memory::push_keys({code});
    }

    static std::string status_line() { return console::memory::text(2, 25, 78); }
    static std::string shown(int x, int y, int width) { return console::memory::text(x, y, width); }
};

// The status line holding `text`, blank-padded to its 78 columns.
inline std::string status_of(const std::string& text) {
    return text + std::string(78 - text.size(), ' ');
}

}  // namespace duopager::testing
