#pragma once
// The manifest of language keys: every section and key the program looks up in a language file. A
// test holds the shipped english.lng against it, so a text the program asks for is never missing from
// the file we ship. A feature that looks up a new key adds it here and to english.lng.

#include <span>
#include <string_view>

namespace vorlan {

struct TLanguageKey {
  std::string_view Section;
  std::string_view Key;
};

std::span<const TLanguageKey> LanguageKeys();

// The texts of section String by name. The language files keep their numeric keys; the code names
// them through LangKey, and each name stands for the key beside it here, the one place the numbers are
// written. A new text is one line here and one in english.lng (a test holds the two together).
#define VORLAN_LANG_STRINGS(X)                                                                           \
  X(ImageFile, 110)                   /* File: */                                                        \
  X(ImageWidthPixels, 111)            /* Width (pixels): */                                              \
  X(ImageHeightPixels, 112)           /* Height (pixels): */                                             \
  X(ImageColourDepth, 113)            /* Colour depth: */                                                \
  X(ImageResolution, 114)             /* Resolution (dpi): */                                            \
  X(ImageVerticalResolution, 115)     /* Vertical resolution (dpi): */                                   \
  X(BitmapImage, 116)                 /* Bitmap image */                                                 \
  X(JpegImage, 117)                   /* JPEG image */                                                   \
  X(Image, 118)                       /* Image */                                                        \
  X(CountSplines, 163)                /* Splines */                                                      \
  X(Extent, 166)                      /* Extent */                                                       \
  X(ExtentLowerLeftX, 167)            /* Lower left  X: */                                               \
  X(ExtentUpperRightX, 168)           /* Upper right X: */                                               \
  X(CountObjects, 171)                /* Objects: */                                                     \
  X(DxfDrawing, 180)                  /* DXF drawing */                                                  \
  X(SvgDrawing, 181)                  /* SVG drawing */                                                  \
  X(DrawingFile, 182)                 /* File: */                                                        \
  X(LowerLeft, 183)                   /* Lower left: */                                                  \
  X(UpperRight, 184)                  /* Upper right: */                                                 \
  X(DrawingWidth, 185)                /* Width: */                                                       \
  X(DrawingHeight, 186)               /* Height: */                                                      \
  X(CountPoints, 187)                 /* Points */                                                       \
  X(CountLines, 188)                  /* Lines */                                                        \
  X(CountArcsAndCircles, 189)         /* Arcs and circles */                                             \
  X(CountCircles, 190)                /* Circles */                                                      \
  X(CountPolylines, 191)              /* Polylines */                                                    \
  X(CountEllipses, 192)               /* Ellipses */                                                     \
  X(CountGroupsAndBlocks, 193)        /* Groups and blocks */                                            \
  X(CountRectangles, 194)             /* Rectangles */                                                   \
  X(Drawing, 195)                     /* Drawing */                                                      \
  X(CountTexts, 196)                  /* Texts */                                                        \
  X(CountHiddenObjects, 197)          /* Hidden objects */                                               \
  X(TotalPoints, 198)                 /* Total points */                                                 \
  X(ChooseFileToOpen, 400)            /* Choose the file to open. */                                     \
  X(ChooseProjectToSave, 402)         /* Choose where to save the project. */                            \
  X(TextFilesNotWritten, 403)         /* Text files cannot be written. Projects (*.fwp), DXF drawi... */ \
  X(Save, 404)                        /* Save */                                                         \
  X(NothingToWriteText, 405)          /* There is nothing to write: the drawing is empty, or it ha... */ \
  X(NothingToWrite, 406)              /* Nothing to write */                                             \
  X(VectorizeNeedsImage, 407)         /* Open a bitmap or JPEG image first: only images can be vec... */ \
  X(Vectorize, 408)                   /* Vectorize */                                                    \
  X(SmallEntitiesFound, 409)          /* small entities found. */                                        \
  X(TracingPleaseWait, 410)           /* Tracing the image, please wait... */                            \
  X(SmallEntitiesDeleted, 411)        /* small entities deleted. */                                      \
  X(TracingCancelled, 412)            /* Tracing was cancelled; nothing was imported. */                 \
  X(TracerTimedOut, 413)              /* The tracer did not finish in time and was stopped; nothin... */ \
  X(SetThresholdsHint, 414)           /* Set the colour thresholds until the image is black and wh... */ \
  X(PlotWritten, 415)                 /* The plot was written: */                                        \
  X(PlaceDrawingHint, 416)            /* Place the drawing: set its size and reference point, then... */ \
  X(LayerPanelHint, 418)              /* Choose the current layer, its visibility, colour and pen... */  \
  X(GridPanelHint, 420)               /* Set the grid and snap steps. */                                 \
  X(ChoosePostHint, 421)              /* Choose the post-processor. */                                   \
  X(TransformPanelHint, 424)          /* Choose the transformation values, then select the objects. */   \
  X(TextPanelHint, 425)               /* Choose the text and its font, then place it in the drawing. */  \
  X(SelectObjectsHint, 430)           /* Select the objects to work on. */                               \
  X(OffsetPanelHint, 433)             /* Set the offset distance, then select the objects. */            \
  X(SelectEntitiesToChain, 434)       /* Select the entities to chain. */                                \
  X(OnlyLinesArcsCircles, 431)        /* This command works only on lines, arcs and circles. */          \
  X(SelectLineArcCircle, 432)         /* Select a line, an arc or a circle. */                           \
  X(WarningCaption, 450)              /* Warning */                                                      \
  X(QuitQuestion, 451)                /* Do you really want to quit Vorlan? */                           \
  X(ClearDrawingQuestion, 452)        /* The current drawing will be cleared. Do you want to conti... */ \
  X(TracerNotStarted, 453)            /* could not be started. Check that the tracer program is in... */ \
  X(TempFolderNotWritable, 454)       /* The temporary folder cannot be written: */                      \
  X(CheckFolderRights, 455)           /* Check the folder's access rights and free space. */             \
  X(DrawingHasNoSize, 456)            /* The drawing has no width or no height: it keeps its size... */  \
  X(TracerFailed, 457)                /* The tracer failed; nothing was imported. */                     \
  X(FileNotOpened, 458)               /* The file could not be opened: its type is not supported o... */ \
  X(SelectChainForTabs, 459)          /* Select the chain to put tabs on first. */                       \
  X(LinesNotCollinear, 461)           /* The two lines cannot be joined: they do not lie on one st... */ \
  X(ArcsNotConcentric, 462)           /* The two arcs cannot be joined: they do not have the same... */  \
  X(EntityNotChainable, 463)          /* This entity cannot be part of a chain. */                       \
  X(InvalidNumber, 465)               /* A value is not a valid number. Correct it and try again. */     \
  X(DeleteAllOperationsQuestion, 466) /* Delete all machining operations? */                             \
  X(FirstOperationNoToolpath, 468)    /* The first operation has no toolpath: no program was written. */ \
  X(PointsCollinear, 469)             /* The three points lie on one line: no arc passes through t... */ \
  X(ClickFirstCorner, 470)            /* Click the first corner of the window. */                        \
  X(ClickSecondCorner, 471)           /* Click the second corner of the window. */                       \
  X(DragToPan, 472)                   /* Drag with the left button to pan; release to finish. */         \
  X(ClickToPlace, 473)                /* Click to place the object. */                                   \
  X(ClickFirstPoint, 474)             /* Click the first point. */                                       \
  X(ClickCentreThenStart, 475)        /* Click the centre, then the start point. */                      \
  X(ClickEndPoint, 476)               /* Click the end point. */                                         \
  X(SelectObject, 477)                /* Select an object. */                                            \
  X(ClickBasePoint, 478)              /* Click the base point. */                                        \
  X(ClickDestinationPoint, 479)       /* Click the destination point. */                                 \
  X(ClickNodeToMove, 480)             /* Click a node to move it. */                                     \
  X(MoveNodeAndDrop, 481)             /* Move the node and click to drop it. */                          \
  X(ClickCentreThenAxis, 482)         /* Click the centre, then the first axis point. */                 \
  X(ClickPoint, 483)                  /* Click a point. */                                               \
  X(ClickFirstDistancePoint, 484)     /* Click the first point of the distance. */                       \
  X(ClickSecondDistancePoint, 485)    /* Click the second point of the distance. */                      \
  X(ConfigNotSaved, 490)              /* The settings could not be saved: */                             \
  X(ConfigNotRead, 491)               /* The settings could not be read; the defaults are used: */       \
  X(SaveChangesQuestion, 492)         /* Save the changes to %s? */                                      \
  X(OperationsNotRead, 493)           /* The machining operations of this project could not be rea... */ \
  X(OperationsNotReadSaveAnyway, 494) /* The machining operations of this project could not be rea... */ \
  X(Untitled, 495)                    /* Untitled */                                                     \
  X(FeedPlaneBelowTop, 702)           /* The feed plane must be above the top of the part. */            \
  X(DepthAboveTop, 703)               /* The depth must be below the top of the part. */                 \
  X(PassesOf, 704)                    /* passes of */                                                    \
  X(PassOf, 705)                      /* pass of */                                                      \
  X(LastPass, 706)                    /* Last pass: */                                                   \
  X(Increment, 715)                   /* Increment: */                                                   \
  X(Pitch, 716)                       /* Pitch: */                                                       \
  X(ClosedChains, 718)                /* closed chains */                                                \
  X(OpenChains, 719)                  /* open chains */                                                  \
  X(AlsoDeleteOperations, 723)        /* Also delete the machining operations */                         \
  X(OnePassWithThisPost, 724)         /* The whole depth is cut in one pass with this post-processor. */ \
  X(Points, 725)                      /* points */                                                       \
  X(CollectChainsFirst, 730)          /* Collect the chains to machine first: the Chains toolbar m... */ \
  X(OperationNoToolpath, 731)         /* The operation gives no toolpath: it has no chain to work... */  \
  X(Diameter, 752)                    /* diameter */                                                     \
  X(ToolLibraryNotOpened, 753)        /* The tool library could not be opened; the tool list is un... */ \
  X(ToolLibraryNotValid, 754)         /* This file is not a valid tool library; the tool list is u... */ \
  X(ToolLibraryNotSaved, 755)         /* The tool library could not be saved: */                         \
  X(OpenToolLibrary, 756)             /* Open a tool library */                                          \
  X(SaveToolLibrary, 757)             /* Save the tool library */                                        \
  X(ChoosePostText, 770)              /* Choose the post-processor definition of your machine: it... */  \
  X(ChoosePostTitle, 771)             /* Choose your machine's definition */                             \
  X(EstimatedTime, 772)               /* Estimated time */                                               \
  X(UntimedCuts, 773)                 /* cut with no feed given, not counted */                          \
  X(ChoosePostFirst, 774)             /* Choose the post-processor definition of your machine first. */  \
  X(AfterPlayToEnd, 775)              /* after a play to the end (a long program) */                     \
  X(SimulationIsoOnly, 782)           /* The simulation reads ISO G-code only; this program is in... */  \
  X(PostNotReadNothingWritten, 783)   /* The post-processor file could not be read; no program was... */ \
  X(PostNotFound, 784)                /* The post-processor definition was not found: */                 \
  X(PostWithDefaultsQuestion, 785)    /* Write the program with the default definition (plain ISO... */  \
  X(SaveProgram, 786)                 /* Save the G-code program */                                      \
  X(ProgramNotWritten, 787)           /* The G-code program could not be written: */                     \
  X(ProgramWrittenNotOpened, 788)     /* The program was written, but it could not be opened: */         \
  X(PostNotInFolder, 789)             /* This post-processor definition is not in the pst folder;... */  \
  X(PostNotReadNotSimulated, 790)     /* The post-processor definition could not be read; the prog... */ \
  X(PostNotFoundPlainIso, 791)        /* definition not found: read as plain ISO */                      \
  X(Stop, 792)                        /* Stop */                                                         \
  X(LinesSkipped, 793)                /* lines could not be read as they stand and were skipped; t... */ \
  X(ChooseProgramToSimulate, 794)     /* Choose the G-code program to simulate */                        \
  X(GCodePrograms, 795)               /* G-code programs */                                              \
  X(AllFiles, 796)                    /* All files */                                                    \
  X(ProgramNotRead, 797)              /* The G-code program could not be read: */                        \
  X(Simulating, 798)                  /* Simulating */                                                   \
  X(ColumnX, 1001)                    /* X */                                                            \
  X(ColumnY, 1002)                    /* Y */                                                            \
  X(ColumnValue, 1005)                /* Value */                                                        \
  X(PointTitle, 1100)                 /* Point */                                                        \
  X(PointPosition, 1101)              /* Position */                                                     \
  X(PointGridTitle, 1110)             /* Point grid */                                                   \
  X(PointGridRowSpacing, 1111)        /* Spacing along a row */                                          \
  X(PointGridRowDistance, 1112)       /* Spacing between rows */                                         \
  X(PointGridPointsPerRow, 1113)      /* Points per row */                                               \
  X(PointGridRows, 1114)              /* Number of rows */                                               \
  X(PointGridAngle, 1115)             /* Angle (degrees) */                                              \
  X(BoltCircleTitle, 1120)            /* Bolt circle */                                                  \
  X(BoltCircleRadius, 1121)           /* Radius */                                                       \
  X(BoltCircleFirstAngle, 1122)       /* First angle (degrees) */                                        \
  X(BoltCircleAngleStep, 1123)        /* Angle step (degrees) */                                         \
  X(BoltCirclePoints, 1124)           /* Number of points */                                             \
  X(BoltCircleHoleDiameter, 1127)     /* Hole diameter (0 = points only) */                              \
  X(LineTitle, 1200)                  /* Line */                                                         \
  X(LineStart, 1201)                  /* Start */                                                        \
  X(LineEnd, 1202)                    /* End */                                                          \
  X(LineDelta, 1203)                  /* Delta */                                                        \
  X(LineLength, 1204)                 /* Length */                                                       \
  X(LineAngle, 1205)                  /* Angle (degrees) */                                              \
  X(LinePolarTitle, 1210)             /* Line by length and angle */                                     \
  X(LinePolarLength, 1211)            /* Length */                                                       \
  X(LinePolarAngle, 1212)             /* Angle (degrees) */                                              \
  X(LineTangentAngleTitle, 1220)      /* Tangent line at an angle */                                     \
  X(LineTangent2ArcsTitle, 1230)      /* Line tangent to two arcs */                                     \
  X(RectangleTitle, 1300)             /* Rectangle */                                                    \
  X(RectangleFirstCorner, 1301)       /* First corner */                                                 \
  X(RectangleOppositeCorner, 1302)    /* Opposite corner */                                              \
  X(RectangleWidth, 1303)             /* Width */                                                        \
  X(RectangleHeight, 1304)            /* Height */                                                       \
  X(CircleTitle, 1400)                /* Circle */                                                       \
  X(CircleCentrePointTitle, 1410)     /* Circle by centre and point */                                   \
  X(CircleCentre, 1411)               /* Centre */                                                       \
  X(CirclePoint, 1412)                /* Point */                                                        \
  X(CircleRadius, 1413)               /* Radius */                                                       \
  X(CircleCentreDiameterTitle, 1420)  /* Circle by centre and diameter */                                \
  X(CircleDiameter, 1421)             /* Diameter */                                                     \
  X(ArcTitle, 1500)                   /* Arc */                                                          \
  X(ArcCentreTitle, 1510)             /* Arc by centre, start and end */                                 \
  X(ArcCentre, 1511)                  /* Centre */                                                       \
  X(ArcRadius, 1512)                  /* Radius */                                                       \
  X(ArcStartAngle, 1513)              /* Start angle (degrees) */                                        \
  X(ArcEndAngle, 1514)                /* End angle (degrees) */                                          \
  X(ArcPolarTitle, 1520)              /* Arc by radius and angles */                                     \
  X(ArcPolarRadius, 1521)             /* Radius */                                                       \
  X(ArcPolarStartAngle, 1522)         /* Start angle (degrees) */                                        \
  X(ArcPolarEndAngle, 1523)           /* End angle (degrees) */                                          \
  X(CircleTangent1Title, 1530)        /* Circle through a point, tangent to an entity */                 \
  X(CircleTangent2Title, 1540)        /* Circle tangent to two entities */                               \
  X(CircleTangent2Radius, 1541)       /* Radius */                                                       \
  X(EllipseTitle, 1550)               /* Ellipse */                                                      \
  X(EllipseWidth, 1551)               /* Width */                                                        \
  X(EllipseHeight, 1552)              /* Height */                                                       \
  X(Arc3PointsTitle, 1560)            /* Through three points */                                         \
  X(PolylineTitle, 1600)              /* Polyline */                                                     \
  X(PolylineUndoLast, 1601)           /* Undo last point */                                              \
  X(PolylineClose, 1602)              /* Close */                                                        \
  X(PolylineEditNodes, 1603)          /* Edit nodes */                                                   \
  X(SplineTitle, 1700)                /* Spline */                                                       \
  X(SplineUndoLast, 1701)             /* Undo last point */                                              \
  X(SplineClose, 1702)                /* Close */                                                        \
  X(SplineEditNodes, 1703)            /* Edit nodes */                                                   \
  X(ImageTitle, 1800)                 /* Image */                                                        \
  X(ImageLowerLeft, 1801)             /* Lower left */                                                   \
  X(ImageUpperRight, 1802)            /* Upper right */                                                  \
  X(ImagePanelWidth, 1803)            /* Width (pixels) */                                               \
  X(ImagePanelHeight, 1804)           /* Height (pixels) */                                              \
  X(FilletTitle, 2010)                /* Fillet */                                                       \
  X(FilletRadius, 2011)               /* Radius */                                                       \
  X(FilletParallelLines, 2012)        /* The two lines are parallel: no fillet can join them. */         \
  X(FilletBadRadius, 2013)            /* The radius cannot be negative, and a tangent circle needs... */ \
  X(TrimTitle, 2020)                  /* Trim */                                                         \
  X(PickTwoEntities, 2021)            /* Pick two entities: this command works on a pair of them. */     \
  X(BreakTitle, 2030)                 /* Break */                                                        \
  X(DivideTitle, 2040)                /* Divide */                                                       \
  X(JoinTitle, 2050)                  /* Join */                                                         \
  X(ExtendTitle, 2060)                /* Extend */                                                       \
  X(ExtendLength, 2061)               /* Extension length */                                             \
  X(ExtendTooLong, 2062)              /* The length to remove is longer than the entity (or its en... */ \
  X(SimplifyTitle, 2090)              /* Simplify polylines */                                           \
  X(SimplifyTolerance, 2091)          /* Tolerance */                                                    \
  X(SimplifyPointsBefore, 2092)       /* Points before */                                                \
  X(SimplifyPointsAfter, 2093)        /* Points after */                                                 \
  X(DistanceTitle, 2200)              /* Distance */                                                     \
  X(ScaleByZero, 2300)                /* A scale factor of 0 would flatten the objects: enter anot... */ \
  X(NotCopiedOrScaled, 2301)          /* Texts, images, groups and blocks cannot be copied or scal... */ \
  X(NoPerpendicular, 2401)            /* The point lies on the entity, or at the centre of its cir... */ \
  X(NoTangentLine, 2402)              /* No line touches both circles: they share their centre, or... */ \
  X(NoTangentCircle, 2403)            /* The point lies on the entity, or at the centre of its cir... */ \
  X(ChainHasNoLength, 2404)           /* The chain has no length: no points can be placed along it. */   \
  X(PatternCountCut, 2405)            /* A pattern holds at most %d points: the count was cut to t... */ \
  X(NoOutlineFont, 2410)              /* No outline font is installed. */                                \
  X(TextHeightNotPositive, 2411)      /* The text height must be above 0. */                             \
  X(UserGuideNotFound, 2450)          /* The user guide was not found: */

enum class LangKey : int {
#define VORLAN_LANG_KEY(name, key) name = key,
  VORLAN_LANG_STRINGS(VORLAN_LANG_KEY)
#undef VORLAN_LANG_KEY
};

// The key of a text in section String, as the language file writes it ("450").
std::string_view LangKeyText(LangKey key);

struct TLangKeyName {
  LangKey Key;
  std::string_view Name;
};

// Every name with its key, in the order above.
std::span<const TLangKeyName> LangKeyNames();

// Texts of sections frmMain and frmToolWin whose keys are numbers, by name: the hints of command
// buttons, the layer button's caption, and the explode report.
#define VORLAN_MAIN_HINTS(X) \
  X(Fillet, 206)             \
  X(Trim, 207)               \
  X(Break, 208)              \
  X(Extend, 209)             \
  X(MoveToLayer, 210)        \
  X(Simplify, 211)           \
  X(Offset, 217)             \
  X(Delete, 220)             \
  X(WindowDelete, 221)       \
  X(DeleteSmall, 222)        \
  X(Divide, 224)             \
  X(Join, 225)               \
  X(Explode, 240)            \
  X(Point, 242)              \
  X(LineTangent2Arcs, 244)   \
  X(LineTangentAngle, 245)   \
  X(LinePerpendicular, 246)  \
  X(CircleTangent1, 247)     \
  X(PointGrid, 248)          \
  X(BoltCircle, 249)         \
  X(PointsAlongChain, 251)   \
  X(TextTrueType, 252)       \
  X(TextSingleLine, 253)     \
  X(CircleTangent2, 254)     \
  X(LayerButton, 309)

#define VORLAN_EXPLODE_TEXTS(X) \
  X(NothingToExplode, 300)      \
  X(ObjectsExplodedInto, 301)   \
  X(Lines, 302)                 \
  X(ArcsAndCircles, 303)        \
  X(Polylines, 304)

// The key of a command's hint in section frmMain.
namespace MainHint {
#define VORLAN_MAIN_HINT(name, key) inline constexpr std::string_view name = #key;
VORLAN_MAIN_HINTS(VORLAN_MAIN_HINT)
#undef VORLAN_MAIN_HINT
}  // namespace MainHint

// The keys of the explode report in section frmToolWin.
namespace ExplodeText {
#define VORLAN_EXPLODE_TEXT(name, key) inline constexpr std::string_view name = #key;
VORLAN_EXPLODE_TEXTS(VORLAN_EXPLODE_TEXT)
#undef VORLAN_EXPLODE_TEXT
}  // namespace ExplodeText

}  // namespace vorlan
