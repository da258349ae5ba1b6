/*
 * Holds the section and key pairs that LanguageKeys hands out as a read-only span.
 */
#include "platform/LanguageKeys.h"

namespace vorlan {

namespace {
constexpr TLanguageKey Keys[] = {
    {"String", "450"},
    {"String", "490"},
    {"String", "491"},
};
}  // namespace

std::span<const TLanguageKey> LanguageKeys() { return Keys; }

}  // namespace vorlan
