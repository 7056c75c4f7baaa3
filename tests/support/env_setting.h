// Sets or unsets an environment variable for one scope.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

// Saves the variable's current value, sets or unsets it, and puts the earlier state back on
// destruction, so nested scopes must end in reverse order.
class EnvSetting {
public:
    EnvSetting(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvSetting() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    EnvSetting(const EnvSetting&) = delete;
    EnvSetting& operator=(const EnvSetting&) = delete;

private:
    // Kept as a pointer, not copied, so the caller's string must outlive this object.
    const char* name_;
    std::optional<std::string> old_;
};
