#pragma once
// All entity classes of the drawing model, and the one place that says how they derive from each
// other. The tree follows from what the classes share: the fields a class writes to a drawing stream
// are those of its bases followed by its own, and "is a polyline" or "is a circle" tests count a class
// as its base wherever the program asks them.
//
//   TGraphicObject
//     TObject2D                        transform, extent, drawing, picking
//       TPrimitive2D                   control points
//         TPunto2D                     (15) point
//         TLine2D                      (3)  line
//         TJustifiedVectText2D         (14) text drawn with a single-stroke vector font
//         TText2D                      (10) text drawn with a desktop font
//         TBitmap2D                    (12) a raster image stretched into a box
//         TOutline2D                   drawn through profile points
//           TPolyline2D                (4)  the control points are the profile
//             TPolygon2D               (5)  filled, closed
//           TCurve2D                   profile computed from the control points (precision, caching)
//             TFrame2D                 (11) box outline; a curve, so it writes the curve fields
//               TRectangle2D           (6)  filled
//             TCerchio2D               (16) circle
//               TFilledCerchio2D       (18) drawn filled, hit on the outline only
//             TEllipse2D               (8)
//               TFilledEllipse2D       (9)
//             TArcBase2D               angles and direction shared by the two arcs (not stored)
//               TArco2D                (17) circular arc; not a circle: "is a circle" tests leave arcs out
//               TEllipseOpen2D         (7)  elliptic arc; not an ellipse, for the same reason
//             TBSpline2D               (13) uniform clamped B-spline
//             TQZBSpline2D             (19) rational B-spline with knots and weights
//       TContainer2D                   (0)  owns its members, drawn, picked and moved as one
//         TSourceBlock2D               (1)  a named block definition of the document's block list
//       TBlock2D                       (2)  a placed reference to a source block
//
// (n) is the class index stored in drawing streams (see ModelClasses()).

#include "model/Arco2D.h"
#include "model/BSpline2D.h"
#include "model/Bitmap2D.h"
#include "model/Container2D.h"
#include "model/Frame2D.h"
#include "model/JustifiedVectText2D.h"
#include "model/Polyline2D.h"
#include "model/Punto2D.h"
#include "model/Text2D.h"
