#pragma once
// The bytes a drawing saves as: two drawings are the same when these are.

#include <string>

namespace vorlan {
class TQZCmp2D;
}

namespace vorlan::test {

std::string SavedBytes(TQZCmp2D& doc);

}  // namespace vorlan::test
