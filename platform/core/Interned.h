#pragma once
#include <ostream>
#include <string>
#include <string_view>

namespace dw {

// One shared copy of a string that many objects carry (a tag every zombie has, the name of a
// routine every zombie runs), so that each carries a pointer. Copies are never freed: the set of
// such strings is small and fixed by the game's code and content.
const std::string* Interned(std::string_view s);

// A field of text that takes one of a few values which many objects share (an effect's kind): a
// pointer to its interned copy, read and compared as the string itself.
class SharedText {
public:
    SharedText(const char* s = "") : text_(Interned(s)) {}
    SharedText(std::string_view s) : text_(Interned(s)) {}
    SharedText(const std::string& s) : text_(Interned(s)) {}

    const std::string& str() const { return *text_; }
    operator const std::string&() const { return *text_; }
    operator std::string_view() const { return *text_; }
    bool empty() const { return text_->empty(); }

    // Interned copies are unique, so equal texts are the same copy.
    bool operator==(const SharedText& o) const { return text_ == o.text_; }
    bool operator==(std::string_view s) const { return *text_ == s; }
    bool operator==(const char* s) const { return *text_ == s; }
    friend std::ostream& operator<<(std::ostream& out, const SharedText& t) { return out << *t.text_; }

private:
    const std::string* text_;
};

}  // namespace dw
