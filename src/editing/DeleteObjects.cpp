#include "editing/DeleteObjects.h"

#include <vector>

#include "editing/InfoEdit.h"
#include "interaction/QZViewport2D.h"
#include "interaction/UndoRecorder.h"
#include "model/Bitmap2D.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"

namespace vorlan {

TMyCancella::TMyCancella(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto* select = dynamic_cast<TQZD2D_SelectObjectsParam*>(Param.get());
  if (!select) throw ETesrakException("TMyCancella: Invalid param");
  auto& prg = static_cast<TQZPrg2D&>(program);
  TQZCmp2D* drawing = prg.Viewport2D()->CADCmp2D();
  std::vector<std::int32_t> ids;
  {
    auto it = select->SelectedObjects.GetIterator();
    for (TGraphicObject* item : it)
      if (!dynamic_cast<TBitmap2D*>(item)) ids.push_back(item->ID);
  }
  // The list refers to the entities about to go: forget them first.
  select->SelectedObjects.Clear();
  if (drawing && !ids.empty()) {
    if (prg.Undo)
      for (const std::int32_t& id : ids) prg.Undo->Record(UndoKind::Delete, std::span<const std::int32_t>(&id, 1));
    drawing->DeleteObjects(ids);
    prg.Viewport2D()->Repaint();
  }
  FreeParam();
  next = program.DefaultState;
}

void StartDeleteCommand(TQZPrg2D& program, TInfoEdit& panel, bool window) {
  program.StopOperation();
  panel.SetLiveInfo(false);
  program.ObjectSnapOn = false;
  std::unique_ptr<TQZD2D_SelectObjectsParam> param;
  if (window) {
    param = std::make_unique<TCAD2DSelectObjectsInAreaParam>(0, &TMyCancella::StaticClass());
  } else {
    param = std::make_unique<TQZD2D_SelectObjectsParam>(5, &TMyCancella::StaticClass());
    // A picked object is drawn once more with the rubber pen, which shows it inverted; a second pick
    // takes it out of the list and draws it again, which restores it. After a repaint (pick result
    // -200 for each object still picked) the highlight is drawn anew.
    param->OnSelected = [&program](TQZD2D_SelectObjectsParam&, TObject2D* object, bool, int) {
      if (object) program.Viewport2D()->DrawObjectXor(*object, false);
    };
  }
  param->TakesSelection = true;
  program.StartOperation(window ? TQZ2D_SelectObjectsInArea::StaticClass() : TCAD2DSelectObjects::StaticClass(),
                         std::move(param));
}

}  // namespace vorlan
