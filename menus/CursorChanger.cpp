/*
 * Hands the configured picture to the engine's cursor system once, and does nothing when the
 * engine has no such system.
 */
#include "menus/CursorChanger.h"

#include "platform/Display.h"
#include "platform/Engine.h"
#include "platform/Picture.h"
#include "platform/Registry.h"

void CursorChanger::OnFirstFrame() {
    if (auto* pointer = engine().system<dw::Cursor>())
        pointer->SetCursor(cursor, dw::Vec2(0, 0), dw::CursorMode::Auto);
}

DW_REGISTER_COMPONENT(CursorChanger) { t.Field("cursor", &CursorChanger::cursor); }
