/*
 * Runs the chain commands: each function changes the working chains of a chain context through the
 * chain functions and redraws them on the view, with markers forced on for point chains and off
 * for the others. Commands that need picks start a selection task whose parameter carries a
 * TChainCommandSetup; when the selection ends, a state checks that parameter, calls the matching
 * function, reports through OnDone, frees the parameter and returns to the default state.
 * ChainCommandRows puts every command into the command table, and a row does nothing when the
 * command context has no chains.
 */
#include "editing/ChainCommands.h"

#include "interaction/QZViewport2D.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"
#include "platform/UserServices.h"

namespace vorlan {

namespace {

// Takes the options by value, so the caller's options keep their own marker setting.
TChainDisplayOptions WithMarkers(TChainDisplayOptions display, bool markers) {
  display.ShowMarkers = markers;
  return display;
}

void DisableStartScroll(TChainContext& context) {
  context.StartScroll.Enabled = false;
}

// The selection and chain setup a chain state was handed; raises when the parameter is not one.
struct TChainStateInput {
  // Both fields point into the same parameter object, which is a selection parameter and a chain
  // part at once.
  TQZD2D_SelectObjectsParam* Select = nullptr;
  TChainCommandSetup* Setup = nullptr;
};

// The parameter must cast to both bases and carry a chain context; otherwise the state stops at
// once with the given message.
TChainStateInput CheckedInput(TCADPrgParam* param, const char* error) {
  auto* select = dynamic_cast<TQZD2D_SelectObjectsParam*>(param);
  auto* part = dynamic_cast<TChainParamPart*>(param);
  if (!select || !part || !part->Setup.Chains) throw ETesrakException(error);
  return {select, &part->Setup};
}

// Each selected item is cast to TObject2D without a check.
std::vector<TObject2D*> SelectedEntities(TQZD2D_SelectObjectsParam& select) {
  std::vector<TObject2D*> entities;
  auto it = select.SelectedObjects.GetIterator();
  for (TGraphicObject* item : it) entities.push_back(static_cast<TObject2D*>(item));
  return entities;
}

// OnDone is optional; an empty one is skipped.
void Done(const TChainCommandSetup& setup, TChainCommandKind kind) {
  if (setup.OnDone) setup.OnDone(kind);
}

}  // namespace

// ------------------------------------------------------------------------------------------- functions

bool ChainPickCommand(TChainContext& context, TQZViewport2D& view, TObject2D& picked,
                      const TChainDisplayOptions& display) {
  TQZCmp2D* drawing = view.CADCmp2D();
  // Without a drawing, or when ChainFromPick fails, nothing is redrawn and the scroll bar is left
  // alone.
  if (!drawing || !ChainFromPick(context, *drawing, picked)) return false;
  SetupStartScroll(context);
  DrawChains(view, context.WorkingChains, WithMarkers(display, false));
  return true;
}

int ChainSelectionCommand(TChainContext& context, TQZViewport2D& view, const std::vector<TObject2D*>& entities,
                          const TChainDisplayOptions& display) {
  const int built = ChainsFromEntities(context, entities);
  DisableStartScroll(context);
  DrawChains(view, context.WorkingChains, WithMarkers(display, false));
  return built;
}

int ChainAllCommand(TChainContext& context, TQZViewport2D& view, const TChainDisplayOptions& display) {
  TQZCmp2D* drawing = view.CADCmp2D();
  // Without a drawing none are built, yet the chains are still redrawn and the scroll bar
  // disabled.
  const int built = drawing ? AllChains(context, *drawing) : 0;
  DisableStartScroll(context);
  DrawChains(view, context.WorkingChains, WithMarkers(display, false));
  return built;
}

TCatena* ChainAllPointsCommand(TChainContext& context, TQZViewport2D& view, int mode, const TDiameterFilter& filter,
                               const TChainDisplayOptions& display) {
  TQZCmp2D* drawing = view.CADCmp2D();
  TCatena* chain = drawing ? AllPointsChain(context, *drawing, mode, filter) : nullptr;
  DrawChains(view, context.WorkingChains, WithMarkers(display, true));
  return chain;
}

TCatena& ChainSelectedPointsCommand(TChainContext& context, TQZViewport2D& view,
                                    const std::vector<TObject2D*>& entities, int mode, const TDiameterFilter& filter,
                                    const TChainDisplayOptions& display) {
  TLayers fallback;
  TQZCmp2D* drawing = view.CADCmp2D();
  // When the view has no drawing, an empty local layer set stands in for its layers.
  TCatena& chain = SelectedPointsChain(context, drawing ? drawing->Layers : fallback, entities, mode, filter);
  DrawChains(view, context.WorkingChains, WithMarkers(display, true));
  return chain;
}

void DrillOrderCommand(TChainContext& context, TQZViewport2D& view, int button, bool on,
                       const TChainDisplayOptions& display) {
  // With no chains, nothing is ordered and nothing redrawn.
  if (context.WorkingChains.Empty()) return;
  OrderDrillPoints(context, DrillOrderCorner(button), on);
  DrawChains(view, context.WorkingChains, WithMarkers(display, true));
}

void DeleteLastChainCommand(TChainContext& context, TQZViewport2D& view, const TChainDisplayOptions& display) {
  DeleteLastChain(context);
  // The caller's options are used as they are, markers not forced.
  DrawChains(view, context.WorkingChains, display);
}

void DeleteAllChainsCommand(TChainContext& context, TQZViewport2D& view) {
  ClearChains(context);
  // A full repaint, since no chain is left to draw over the view.
  view.Repaint();
}

void DeletePointChainsCommand(TChainContext& context, TQZViewport2D& view) {
  // The drilling order is given back first, so clearing leaves no saved chains behind.
  RestoreChains(context);
  DeleteAllChainsCommand(context, view);
}

void ReverseChainsCommand(TChainContext& context, TQZViewport2D& view, const TChainDisplayOptions& display) {
  // Only the flag flips; the chains themselves are left as they are and redrawn.
  context.WorkingChains.ReverseDirection = !context.WorkingChains.ReverseDirection;
  DrawChains(view, context.WorkingChains, display);
}

void ChainStartScrollCommand(TChainContext& context, TQZViewport2D& view, int position,
                             const TChainDisplayOptions& display) {
  // The view is redrawn only when ScrollStart reports a change.
  if (ScrollStart(context, position)) DrawChains(view, context.WorkingChains, display);
}

// ---------------------------------------------------------------------------------------------- states

TDefinizioneCatena1::TDefinizioneCatena1(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  // CheckedInput throws before the view or the chains are touched.
  const TChainStateInput input = CheckedInput(Param.get(), "TDefinizioneCatena1: Invalid param");
  auto& prg = static_cast<TQZPrg2D&>(program);
  TQZViewport2D& view = *prg.Viewport2D();
  TChainCommandSetup& setup = *input.Setup;
  TChainContext& context = *setup.Chains;
  // The last object of the selection is the pick.
  auto* picked = static_cast<TObject2D*>(input.Select->SelectedObjects.LastObject());
  TQZCmp2D* drawing = view.CADCmp2D();
  if (picked && drawing) {
    // An entity with no end points to chain raises a warning box, shown only when the program has
    // services.
    if (!EntityEndpoints(*picked).Entity) {
      if (prg.Services)
        prg.Services->MessageBox(program.LangString(LangKey::EntityNotChainable),
                                 program.LangString(LangKey::WarningCaption), TMessageIcon::Warning,
                                 TMessageButtons::Ok);
    } else if (setup.PointsAlong) {
      // Points-along mode drops every chain first, and hands the new chain to OnPointsAlong
      // instead of drawing it; OnDone is not called.
      ClearChains(context);
      if (TCatena* chain = ChainFromPick(context, *drawing, *picked); chain && setup.OnPointsAlong)
        setup.OnPointsAlong(*chain);
    } else {
      ChainPickCommand(context, view, *picked, setup.Display);
      // OnDone runs even when ChainPickCommand returned false.
      Done(setup, TChainCommandKind::Pick);
    }
  }
  // The setup lives inside the parameter, so FreeParam has to follow its last use.
  FreeParam();
  next = program.DefaultState;
}

TSelezioneInCatena::TSelezioneInCatena(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  const TChainStateInput input = CheckedInput(Param.get(), "TSelezioneInCatena: Invalid param");
  auto& prg = static_cast<TQZPrg2D&>(program);
  ChainSelectionCommand(*input.Setup->Chains, *prg.Viewport2D(), SelectedEntities(*input.Select), input.Setup->Display);
  Done(*input.Setup, TChainCommandKind::Selection);
  FreeParam();
  next = program.DefaultState;
}

TSelezionePuntiInCatena::TSelezionePuntiInCatena(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  const TChainStateInput input = CheckedInput(Param.get(), "TSelezionePuntiInCatena: Invalid param");
  auto& prg = static_cast<TQZPrg2D&>(program);
  const TChainCommandSetup& setup = *input.Setup;
  ChainSelectedPointsCommand(*setup.Chains, *prg.Viewport2D(), SelectedEntities(*input.Select), setup.PointMode,
                             setup.Filter, setup.Display);
  Done(setup, TChainCommandKind::SelectedPoints);
  FreeParam();
  next = program.DefaultState;
}

namespace {

// A picked entity is drawn once more with the rubber pen, which shows it inverted; a second pick takes it
// out again and restores it, and after a repaint every picked one is drawn anew.
void HighlightPicks(TQZPrg2D& program, TQZD2D_SelectObjectsParam& param) {
  // The lambda holds the program by reference, so the program must outlive the selection. It
  // ignores the flag and the number and XORs the object on every call.
  param.OnSelected = [&program](TQZD2D_SelectObjectsParam&, TObject2D* object, bool, int) {
    if (object && program.Viewport2D()) program.Viewport2D()->DrawObjectXor(*object, false);
  };
}

}  // namespace

void StartChainPick(TQZPrg2D& program, TChainCommandSetup setup) {
  // Each start stops the running operation and turns object snap off before a new selection task
  // begins.
  program.StopOperation();
  program.ObjectSnapOn = false;
  // One pick with aperture 5, after which TDefinizioneCatena1 runs.
  auto param = std::make_unique<TChainSelectParam>(5, &TDefinizioneCatena1::StaticClass(), std::move(setup));
  program.StartOperation(TQZ2D_Select1Object::StaticClass(), std::move(param));
}

void StartChainSelection(TQZPrg2D& program, bool window, TChainCommandSetup setup) {
  program.StopOperation();
  program.ObjectSnapOn = false;
  if (window) {
    auto param = std::make_unique<TChainSelectAreaParam>(&TSelezioneInCatena::StaticClass(), std::move(setup));
    param->TakesSelection = true;
    program.StartOperation(TQZ2D_SelectObjectsInArea::StaticClass(), std::move(param));
  } else {
    auto param = std::make_unique<TChainSelectParam>(5, &TSelezioneInCatena::StaticClass(), std::move(setup));
    param->TakesSelection = true;
    // Picks are highlighted only one by one; a window selection gets no highlight.
    HighlightPicks(program, *param);
    program.StartOperation(TCAD2DSelectObjects::StaticClass(), std::move(param));
  }
}

void StartPointChainSelection(TQZPrg2D& program, TChainCommandSetup setup) {
  program.StopOperation();
  program.ObjectSnapOn = false;
  auto param = std::make_unique<TChainSelectParam>(5, &TSelezionePuntiInCatena::StaticClass(), std::move(setup));
  param->TakesSelection = true;
  HighlightPicks(program, *param);
  program.StartOperation(TCAD2DSelectObjects::StaticClass(), std::move(param));
}

namespace {

TCommandRow ChainRow(CommandId id, const char* name, const char* icon, std::function<void(TCommandContext&)> start) {
  // A chain command without the working chains (a program context that has none) does nothing.
  TCommandRow row = MakeCommandRow(id, name, icon, TCommandKind::Edit, "tbrChains", "sbtChains", "Chains",
                                   [start = std::move(start)](TCommandContext& c) {
                                     // An empty chain context is checked once here, so the start
                                     // lambdas below can dereference c.Chains.
                                     if (c.Chains) start(c);
                                   });
  return row;
}

// Point mode defaults to points; the display and the callbacks stay at their defaults.
TChainCommandSetup Setup(TCommandContext& c, int pointMode = PointChainMode::Points) {
  TChainCommandSetup setup;
  setup.Chains = c.Chains;
  setup.PointMode = pointMode;
  return setup;
}

TChainDisplayOptions PointDisplay() {
  TChainDisplayOptions display;
  display.ShowMarkers = true;
  return display;
}

}  // namespace

std::vector<TCommandRow> ChainCommandRows() {
  using C = TCommandContext;
  // The view is dereferenced without a check; every row that uses it assumes the program has a 2D
  // view.
  auto view = [](C& c) -> TQZViewport2D& { return *c.Program.Viewport2D(); };
  return {
      ChainRow(CommandId::ChainPick, "mnuChainPick", "chain-pick", [](C& c) { StartChainPick(c.Program, Setup(c)); }),
      ChainRow(CommandId::ChainSelect, "mnuChainSelect", "chain-select",
               [](C& c) { StartChainSelection(c.Program, false, Setup(c)); }),
      ChainRow(CommandId::ChainWindow, "mnuChainWindow", "chain-window",
               [](C& c) { StartChainSelection(c.Program, true, Setup(c)); }),
      ChainRow(CommandId::ChainAll, "mnuChainAll", "chain-all",
               [view](C& c) { ChainAllCommand(*c.Chains, view(c), {}); }),
      ChainRow(CommandId::ChainAllPoints, "mnuChainAllPoints", "chain-points",
               [view](C& c) { ChainAllPointsCommand(*c.Chains, view(c), PointChainMode::Points, {}, PointDisplay()); }),
      ChainRow(CommandId::ChainAllArcs, "mnuChainAllArcs", "chain-circles",
               [view](C& c) {
                 // The arc and circle variant differs from the row above only in its point mode.
                 ChainAllPointsCommand(*c.Chains, view(c), PointChainMode::ArcsAndCircles, {}, PointDisplay());
               }),
      ChainRow(CommandId::ChainSelectPoints, "mnuChainSelectPoints", "chain-points",
               [](C& c) {
                 // The select rows build their setup here, since the state that draws runs after
                 // the selection with this display.
                 TChainCommandSetup setup = Setup(c, PointChainMode::Points);
                 setup.Display = PointDisplay();
                 StartPointChainSelection(c.Program, std::move(setup));
               }),
      ChainRow(CommandId::ChainSelectArcs, "mnuChainSelectArcs", "chain-circles",
               [](C& c) {
                 TChainCommandSetup setup = Setup(c, PointChainMode::ArcsAndCircles);
                 setup.Display = PointDisplay();
                 StartPointChainSelection(c.Program, std::move(setup));
               }),
      // A toggle: on orders the points from the top left corner, on again gives them back as they were.
      ChainRow(CommandId::ChainDrillOrder, "mnuChainDrillOrder", "chain-order",
               [view](C& c) { DrillOrderCommand(*c.Chains, view(c), 1, !c.Chains->SavedChains, PointDisplay()); }),
      ChainRow(CommandId::ChainReverse, "mnuChainReverse", "chain-reverse",
               [view](C& c) { ReverseChainsCommand(*c.Chains, view(c), {}); }),
      ChainRow(CommandId::ChainDeleteLast, "mnuChainDeleteLast", "chain-delete",
               [view](C& c) { DeleteLastChainCommand(*c.Chains, view(c), {}); }),
      ChainRow(CommandId::ChainDeleteAll, "mnuChainDeleteAll", "chain-delete-all",
               [view](C& c) { DeletePointChainsCommand(*c.Chains, view(c)); }),
  };
}

}  // namespace vorlan
