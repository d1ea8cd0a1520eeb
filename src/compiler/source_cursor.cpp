// Comment skipping over prepared script text.
#include "compiler/source_cursor.h"

#include "errors/script_errors.h"

bool tZORSourceCursor::SkipComment() {
    if (Here_[0] != u'/') return false;
    if (Here_[1] == u'/') {
        // Line markers inside the comment are stepped over like other characters. The newline that
        // ends it is consumed too, but never the NUL, so AtEnd stays true.
        while (*Here_ && *Here_ != u'\n')
            ++Here_;
        if (*Here_) ++Here_;
        SkipMarkers();
        return true;
    }
    if (Here_[1] != u'*') return false;
    Here_ += 2;
    int32_t depth = 1;
    while (depth > 0) {
        if (*Here_ == 0)
            ZORThrowCompileError(ZORFormatMessage(ZORUnclosedComment), nullptr, Offset());
        if (Here_[0] == u'/' && Here_[1] == u'*') {
            ++depth;
            Here_ += 2;
        } else if (Here_[0] == u'*' && Here_[1] == u'/') {
            --depth;
            Here_ += 2;
        } else {
            ++Here_;
        }
    }
    SkipMarkers();
    return true;
}
