#include "ui/notice_ui.h"

namespace numivo {

NoticeUI* NoticeUI::Instance = nullptr;

const CallTable& NoticeUI::Callables() const {
    static const CallTable table(&Component::Callables(), {NUMIVO_BIND(NoticeUI, ClosePoup)});
    return table;
}

void NoticeUI::Init(const std::string&, int coin) { getCoin = coin; }
void NoticeUI::Exit() {}
void NoticeUI::OnMyPathCompleted() {}
void NoticeUI::ClosePoup() {}

}  // namespace numivo
