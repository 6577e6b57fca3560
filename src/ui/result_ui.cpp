#include "ui/result_ui.h"

namespace numivo {

ResultUI* ResultUI::Instance = nullptr;

void ResultUI::Init() { ++openings; }

}  // namespace numivo
