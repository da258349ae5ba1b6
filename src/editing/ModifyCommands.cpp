/*
 * Builds the Modify drop-down's command rows and the plumbing its commands share.
 * StartModifySelection starts a pick of one or two entities with a TModifyParam that carries the
 * parameter panel and the construction flag. The editing state that follows calls ModifyInput to
 * get that parameter back together with the picked entities. Entities pass between the two by ID,
 * so the state gets them freshly looked up in the drawing.
 */
#include "editing/ModifyCommands.h"

#include <string>

#include "editing/BreakDivideJoin.h"
#include "editing/Fillet.h"
#include "editing/InfoEdit.h"
#include "editing/TrimExtend.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"

namespace vorlan {

namespace {

constexpr std::uint16_t PickAperture = 5;

// Every Modify row shares the Edit kind, the toolbar, the tool-button group and the drop-down.
// Only the hint key and the panel mode differ, and the mode may be empty.
TCommandRow ModifyRow(CommandId id, const char* name, const char* icon, std::optional<PanelMode> mode,
                      std::string_view hint, std::function<void(TCommandContext&)> start) {
  TCommandRow row =
      MakeCommandRow(id, name, icon, TCommandKind::Edit, "tbrEdit", "sbtModify", "Modify", std::move(start));
  row.HintKey = std::string(hint);
  row.Mode = mode;
  return row;
}

}  // namespace

TModifyParam::TModifyParam(const TCADStateClass* afterState, TInfoEdit* panel, bool construction)
    : TQZD2D_SelectObjectsParam(PickAperture, afterState), Panel(panel), Construction(construction) {}

TModifyInput ModifyInput(TCADPrg& program, TCADPrgParam* param, const char* stateName) {
  TModifyInput input;
  input.Param = dynamic_cast<TModifyParam*>(param);
  if (!input.Param) throw ETesrakException(std::string(stateName) + ": Invalid param");
  // The IDs are copied out first because the selection list is cleared next. Looking each ID up
  // again skips any the drawing no longer holds, so an entity gone meanwhile just drops out of
  // Entities.
  std::vector<std::int32_t> ids;
  {
    auto it = input.Param->SelectedObjects.GetIterator();
    for (TGraphicObject* item : it) ids.push_back(item->ID);
  }
  // The list refers to entities the command may replace: it lets go of them before anything changes.
  input.Param->SelectedObjects.Clear();
  auto& prg = static_cast<TQZPrg2D&>(program);
  TQZCmp2D* drawing = prg.Viewport2D() ? prg.Viewport2D()->CADCmp2D() : nullptr;
  // With no viewport or drawing the parameter is still returned, with no entities.
  if (!drawing) return input;
  for (const std::int32_t id : ids)
    if (TObject2D* object = drawing->GetObject(id)) input.Entities.push_back(object);
  return input;
}

void StartModifySelection(TQZPrg2D& program, const TCADStateClass& editState, TInfoEdit* panel, bool twoEntities,
                          bool construction) {
  auto param = std::make_unique<TModifyParam>(&editState, panel, construction);
  // A picked entity is drawn once more with the rubber pen, which shows it inverted; picking it again
  // draws it once more, which restores it. After a repaint the highlight is drawn anew.
  param->OnSelected = [&program](TQZD2D_SelectObjectsParam&, TObject2D* object, bool, int) {
    if (object) program.Viewport2D()->DrawObjectXor(*object, false);
  };
  program.StartOperation(twoEntities ? TCAD2DSeleziona2Ogg::StaticClass() : TQZ2D_Select1Object::StaticClass(),
                         std::move(param));
}

std::vector<TCommandRow> ModifyCommandRows() {
  using C = TCommandContext;
  return {
      ModifyRow(CommandId::Fillet, "mnuFillet", "fillet", PanelMode::Fillet, MainHint::Fillet,
                [](C& c) { StartFilletCommand(c.Program, c.Panel); }),
      ModifyRow(CommandId::Trim, "mnuTrim", "trim", PanelMode::Trim, MainHint::Trim,
                [](C& c) { StartTrimCommand(c.Program); }),
      ModifyRow(CommandId::Extend, "mnuExtend", "extend", PanelMode::Extend, MainHint::Extend,
                [](C& c) { StartExtendCommand(c.Program, c.Panel); }),
      ModifyRow(CommandId::Break, "mnuBreak", "break", PanelMode::Break, MainHint::Break,
                [](C& c) { StartBreakCommand(c.Program); }),
      ModifyRow(CommandId::Divide, "mnuDivide", "divide", PanelMode::Divide, MainHint::Divide,
                [](C& c) { StartDivideCommand(c.Program); }),
      ModifyRow(CommandId::Join, "mnuJoin", "join", PanelMode::Join, MainHint::Join,
                [](C& c) { StartJoinCommand(c.Program); }),
  };
}

}  // namespace vorlan
