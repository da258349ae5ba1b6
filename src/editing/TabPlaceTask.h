#pragma once
// Placing tabs with the mouse: the first click starts, and from then on a tab follows the cursor along
// the nearest chain, drawn as its marker; each further click keeps the tab that was following (its
// marker stays, the tab joins the operation's list) and starts the next one. The end of the task drops
// the tab still following the cursor.

#include <functional>

#include "geometry/Chains.h"
#include "interaction/ViewTasks.h"
#include "machining/ListaTab.h"

namespace vorlan {

class TVectFontRegistry;

class TMuoveDinamicoParam : public TCAD2DCommonParam {
 public:
  using TCAD2DCommonParam::TCAD2DCommonParam;
  double Width = 1;
  TListaTab* Tabs = nullptr;
  const TListaCatene* Chains = nullptr;
  const TVectFontRegistry* Fonts = nullptr;
  // A tab joined the list (its marker is in the drawing): the dialog adds its line.
  std::function<void(const TDatiTab&)> OnTabAdded;
};

class TMuoveDinamico : public TCADState {
  VORLAN_CAD_STATE(TMuoveDinamico)
 public:
  TMuoveDinamico(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
               std::uint32_t shift) override;

 private:
  TMuoveDinamicoParam& TabParam();
  void Follow(const TPointXY& cursor);
  void ToggleMarker();
  bool Started = false;
  bool MarkerDrawn = false;
  TDatiTab Pending;
};

// Starts the placement task on the program with the width, the list and the chains.
void StartTabPlacement(TQZPrg2D& program, std::unique_ptr<TMuoveDinamicoParam> param);

}  // namespace vorlan
