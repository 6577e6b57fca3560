/*
 * Makes a screen's root object, stretched and hidden, and adds it to the shared list of screens.
 */
#include "app/screens.h"

#include "platform/engine.h"

namespace numivo {

GameObject* MakeNamedScreen(ScreenContext& ctx, const std::string& name) {
    GameObject* s = ctx.engine.CreateObject(name, ctx.canvas);
    s->transform().SetStretch();
    s->SetActive(false);
    ctx.refs.screens.push_back(s);
    return s;
}

}  // namespace numivo
