#pragma once
// The chain commands of the chain pages: pick a chain, chains from a selection or from the whole
// drawing, the two point-chain commands, the drilling order, deleting and turning chains. Each is a
// function of the chain context and the view it redraws; the commands that need picks run as states
// after a selection task and call those functions. None of them changes the drawing, so none records
// an undo step.

#include <functional>
#include <vector>

#include "display/ChainDisplay.h"
#include "editing/Chains.h"
#include "editing/CommandTable.h"
#include "interaction/ViewTasks.h"

namespace vorlan {

class TQZViewport2D;

// ----------------------------------------------------------------------------------------- functions

// The chain that starts at the picked entity, appended to the working chains; the scroll bar is set up
// for it and the chains are shown. False, with nothing changed, when the entity cannot be chained.
bool ChainPickCommand(TChainContext& context, TQZViewport2D& view, TObject2D& picked,
                      const TChainDisplayOptions& display);
// The chains the entities form; the scroll bar is disabled and the chains are shown. Returns how many.
int ChainSelectionCommand(TChainContext& context, TQZViewport2D& view, const std::vector<TObject2D*>& entities,
                          const TChainDisplayOptions& display);
// The chains of every visible entity, layer by layer; the scroll bar is disabled and the chains are shown.
int ChainAllCommand(TChainContext& context, TQZViewport2D& view, const TChainDisplayOptions& display);
// One point chain of every point entity (mode PointChainMode::Points) or of every full-turn arc and
// circle (PointChainMode::ArcsAndCircles) of the drawing, shown with markers. None when it would be empty.
TCatena* ChainAllPointsCommand(TChainContext& context, TQZViewport2D& view, int mode, const TDiameterFilter& filter,
                               const TChainDisplayOptions& display);
// The same over the selected entities; the chain is kept even when empty.
TCatena& ChainSelectedPointsCommand(TChainContext& context, TQZViewport2D& view,
                                    const std::vector<TObject2D*>& entities, int mode, const TDiameterFilter& filter,
                                    const TChainDisplayOptions& display);
// An order button (1 to 4) pressed into the state on (or released): the drilling order from its corner,
// or the chains as they were.
void DrillOrderCommand(TChainContext& context, TQZViewport2D& view, int button, bool on,
                       const TChainDisplayOptions& display);
// Removes the last chain and shows the rest.
void DeleteLastChainCommand(TChainContext& context, TQZViewport2D& view, const TChainDisplayOptions& display);
// Removes every chain and repaints.
void DeleteAllChainsCommand(TChainContext& context, TQZViewport2D& view);
// Drops the drilling order, then every chain (the delete button of the point-chain page).
void DeletePointChainsCommand(TChainContext& context, TQZViewport2D& view);
// Toggles the direction the chains are followed in and shows them.
void ReverseChainsCommand(TChainContext& context, TQZViewport2D& view, const TChainDisplayOptions& display);
// The start scroll bar moved: turns the start of the last chain and shows the chains.
void ChainStartScrollCommand(TChainContext& context, TQZViewport2D& view, int position,
                             const TChainDisplayOptions& display);

// ------------------------------------------------------------------------------------------- states

// Which command finished, for the chain pages (they move the focus, show the scroll bar).
enum class TChainCommandKind { Pick, Selection, SelectedPoints };

// What a chain state works with besides its selection. The context must outlive the operation.
struct TChainCommandSetup {
  TChainContext* Chains = nullptr;
  TChainDisplayOptions Display;
  TDiameterFilter Filter;  // point chains
  int PointMode = PointChainMode::Points;
  bool PointsAlong = false;  // pick: the chain replaces every chain and is handed on, not shown
  std::function<void(TCatena& chain)> OnPointsAlong;
  std::function<void(TChainCommandKind kind)> OnDone;
};

// The part of a selection parameter that carries the chain setup to the state after the selection.
class TChainParamPart {
 public:
  explicit TChainParamPart(TChainCommandSetup setup) : Setup(std::move(setup)) {}
  virtual ~TChainParamPart() = default;
  TChainCommandSetup Setup;
};

class TChainSelectParam : public TQZD2D_SelectObjectsParam, public TChainParamPart {
 public:
  TChainSelectParam(std::uint16_t aperture, const TCADStateClass* afterState, TChainCommandSetup setup)
      : TQZD2D_SelectObjectsParam(aperture, afterState), TChainParamPart(std::move(setup)) {}
};

class TChainSelectAreaParam : public TCAD2DSelectObjectsInAreaParam, public TChainParamPart {
 public:
  TChainSelectAreaParam(const TCADStateClass* afterState, TChainCommandSetup setup)
      : TCAD2DSelectObjectsInAreaParam(0, afterState), TChainParamPart(std::move(setup)) {}
};

// The entity picked -> its chain. A warning (String/463) when it cannot be chained.
class TDefinizioneCatena1 : public TCADState {
  VORLAN_CAD_STATE(TDefinizioneCatena1)
 public:
  TDefinizioneCatena1(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

// The entities picked one by one or in a window -> the chains they form.
class TSelezioneInCatena : public TCADState {
  VORLAN_CAD_STATE(TSelezioneInCatena)
 public:
  TSelezioneInCatena(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

// The entities picked -> one point chain.
class TSelezionePuntiInCatena : public TCADState {
  VORLAN_CAD_STATE(TSelezionePuntiInCatena)
 public:
  TSelezionePuntiInCatena(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

// The rows of the chain commands in the command table: a Chains drop-down of their own, so that they can
// be reached before the chain pages of the machining panels exist.
std::vector<TCommandRow> ChainCommandRows();

// Start the pick tasks of the commands above.
void StartChainPick(TQZPrg2D& program, TChainCommandSetup setup);
void StartChainSelection(TQZPrg2D& program, bool window, TChainCommandSetup setup);
void StartPointChainSelection(TQZPrg2D& program, TChainCommandSetup setup);

}  // namespace vorlan
