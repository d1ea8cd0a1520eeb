// tZORFlagScope: sets a guard flag for the lifetime of a scope, clearing it also on exceptions.
#pragma once

class tZORFlagScope {
public:
    explicit tZORFlagScope(bool& flag) : Flag_(flag) { Flag_ = true; }
    ~tZORFlagScope() { Flag_ = false; }
    tZORFlagScope(const tZORFlagScope&) = delete;
    tZORFlagScope& operator=(const tZORFlagScope&) = delete;

private:
    bool& Flag_;
};
