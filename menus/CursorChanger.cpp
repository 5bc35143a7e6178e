#include "menus/CursorChanger.h"

#include "platform/media/Display.h"
#include "platform/core/Engine.h"
#include "platform/media/Picture.h"
#include "platform/core/Registry.h"

void CursorChanger::OnFirstFrame() {
    if (auto* pointer = engine().system<dw::Cursor>())
        pointer->SetCursor(cursor, dw::Vec2(0, 0), dw::CursorMode::Auto);
}

DW_REGISTER_COMPONENT(CursorChanger) { t.Field("cursor", &CursorChanger::cursor); }
