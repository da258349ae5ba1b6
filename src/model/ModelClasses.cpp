/*
 * Builds the registry that maps the class indices 0 to 19, stored in drawing streams, to the
 * built-in 2D object classes.
 */
#include "model/Arco2D.h"
#include "model/BSpline2D.h"
#include "model/Bitmap2D.h"
#include "model/ClassRegistry.h"
#include "model/Container2D.h"
#include "model/Frame2D.h"
#include "model/JustifiedVectText2D.h"
#include "model/Polyline2D.h"
#include "model/Punto2D.h"
#include "model/Text2D.h"

namespace vorlan {

namespace {

// The fixed indices of the built-in classes. Drawing streams store these numbers, so an index, once
// given, never changes.
TClassRegistry BuildModelClasses() {
  TClassRegistry registry;
  registry.Register(0, TContainer2D::StaticClass());
  registry.Register(1, TSourceBlock2D::StaticClass());
  registry.Register(2, TBlock2D::StaticClass());
  registry.Register(3, TLine2D::StaticClass());
  registry.Register(4, TPolyline2D::StaticClass());
  registry.Register(5, TPolygon2D::StaticClass());
  registry.Register(6, TRectangle2D::StaticClass());
  registry.Register(7, TEllipseOpen2D::StaticClass());
  registry.Register(8, TEllipse2D::StaticClass());
  registry.Register(9, TFilledEllipse2D::StaticClass());
  registry.Register(10, TText2D::StaticClass());
  registry.Register(11, TFrame2D::StaticClass());
  registry.Register(12, TBitmap2D::StaticClass());
  registry.Register(13, TBSpline2D::StaticClass());
  registry.Register(14, TJustifiedVectText2D::StaticClass());
  registry.Register(15, TPunto2D::StaticClass());
  registry.Register(16, TCerchio2D::StaticClass());
  registry.Register(17, TArco2D::StaticClass());
  registry.Register(18, TFilledCerchio2D::StaticClass());
  registry.Register(19, TQZBSpline2D::StaticClass());
  return registry;
}

}  // namespace

const TClassRegistry& ModelClasses() {
  // The function-local static builds the registry once, on the first call even when several
  // threads call, and keeps it for the rest of the program.
  static const TClassRegistry registry = BuildModelClasses();
  return registry;
}

}  // namespace vorlan
