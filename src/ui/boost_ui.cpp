#include "ui/boost_ui.h"

namespace numivo {

BoostUI* BoostUI::Instance = nullptr;

void BoostUI::Init() { ++openings; }

}  // namespace numivo
