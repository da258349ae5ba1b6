/*
 * Returns the bytes a drawing saves into a memory stream, for comparing drawings.
 */
#include "support/DocumentBytes.h"

#include "model/QZCmp2D.h"
#include "platform/Stream.h"

namespace vorlan::test {

std::string SavedBytes(TQZCmp2D& doc) {
  TMemoryStream stream;
  doc.SaveToStream(stream);
  return stream.TakeBytes();
}

}  // namespace vorlan::test
