# The browser version: the same platform/, game and app/ sources compiled to WebAssembly with
# emscripten, WebGL2 through SDL's GLES 3 context. scripts/web runs this through emcmake after
# scripts/web-deps has built SDL2, SDL2_mixer, Bullet and GoogleTest into DEADWAVE_WEB_DEPS.
# Where the browser needs another path it has its own file, named *Web.cpp, in place of the
# desktop one: navigation (NavDetourWeb), the preference folder's storage (StoreSyncWeb), the
# GL profile (GlWeb) and the image codecs (StbWeb).
set(DEADWAVE_WEB_DEPS "${CMAKE_SOURCE_DIR}/build-web/deps" CACHE PATH "Libraries built by scripts/web-deps")
set(WEB_PREFIX "${DEADWAVE_WEB_DEPS}/prefix")
set(IMGUI_SRC "${DEADWAVE_WEB_DEPS}/imgui")
foreach(lib SDL2 SDL2_mixer BulletDynamics BulletCollision LinearMath gtest gtest_main)
  if(NOT EXISTS "${WEB_PREFIX}/lib/lib${lib}.a")
    message(FATAL_ERROR "lib${lib}.a is missing from ${WEB_PREFIX}/lib: run scripts/web-deps")
  endif()
endforeach()

# Header-only libraries come from the host's packages; a folder of links keeps the rest of
# /usr/include (the host's C library) out of the wasm build.
set(HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${HOST_HEADERS}")
foreach(dir nlohmann glm fmt CLI stb)
  if(NOT EXISTS "${HOST_HEADERS}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${HOST_HEADERS}/${dir}" SYMBOLIC)
  endif()
endforeach()

# The coroutine support of clang 14 with this libc++ lives in std::experimental, which it warns of.
set(WEB_COMPILE_OPTIONS -Wall -Wextra -fexceptions -Wno-deprecated-experimental-coroutine)
# The same floating-point contract as the desktop build (CMakeLists.txt, docs/DETERMINISM.md).
list(APPEND WEB_COMPILE_OPTIONS -ffp-contract=off)
set(WEB_DEFINITIONS GLM_FORCE_XYZW_ONLY FMT_HEADER_ONLY)
set(WEB_SYSTEM_INCLUDES ${HOST_HEADERS} ${HOST_HEADERS}/stb ${WEB_PREFIX}/include
  ${WEB_PREFIX}/include/SDL2 ${WEB_PREFIX}/include/bullet ${IMGUI_SRC} ${IMGUI_SRC}/backends)

file(GLOB_RECURSE PLATFORM_SOURCES CONFIGURE_DEPENDS platform/*.cpp)
# Assets.cpp holds the content folder's place, which differs between the game and the tests.
list(FILTER PLATFORM_SOURCES EXCLUDE REGEX
  "/platform/(nav/NavDetour|nav/NavBakeCache|store/StoreSyncNative|content/Assets)\\.cpp$")
file(GLOB GAME_SOURCES CONFIGURE_DEPENDS
  match/*.cpp player/*.cpp weapons/*.cpp zombies/*.cpp menus/*.cpp ads/*.cpp)
file(GLOB_RECURSE APP_SOURCES CONFIGURE_DEPENDS app/*.cpp)
# ShotsMain is the desktop program that takes pictures of matches.
list(FILTER APP_SOURCES EXCLUDE REGEX
  "/app/(Main|ShotsMain|window/WindowDisabled|host/[A-Za-z]*Desktop)\\.cpp$")
# The --bench-* modes' workloads.
file(GLOB WORKLOAD_SOURCES CONFIGURE_DEPENDS bench/workloads/*.cpp)
set(IMGUI_SOURCES ${IMGUI_SRC}/imgui.cpp ${IMGUI_SRC}/imgui_draw.cpp ${IMGUI_SRC}/imgui_tables.cpp
  ${IMGUI_SRC}/imgui_widgets.cpp ${IMGUI_SRC}/backends/imgui_impl_sdl.cpp)

# Everything but main(), shared by the game and the tests.
add_library(deadwave_web OBJECT ${PLATFORM_SOURCES} ${GAME_SOURCES} ${APP_SOURCES} ${WORKLOAD_SOURCES}
  ${IMGUI_SOURCES})
target_compile_options(deadwave_web PUBLIC ${WEB_COMPILE_OPTIONS})
target_compile_definitions(deadwave_web PUBLIC ${WEB_DEFINITIONS})
target_include_directories(deadwave_web PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(deadwave_web SYSTEM PUBLIC ${WEB_SYSTEM_INCLUDES})
set_source_files_properties(${IMGUI_SOURCES} PROPERTIES COMPILE_OPTIONS "-w")

set(WEB_LIBS ${WEB_PREFIX}/lib/libSDL2_mixer.a ${WEB_PREFIX}/lib/libSDL2.a
  ${WEB_PREFIX}/lib/libBulletDynamics.a ${WEB_PREFIX}/lib/libBulletCollision.a
  ${WEB_PREFIX}/lib/libLinearMath.a)
set(WEB_LINK_OPTIONS -fexceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sTOTAL_STACK=1048576 -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=[FS,ccall,callMain,UTF8ToString,stringToUTF8,addRunDependency,removeRunDependency]")

# The game: deadwave.js, .wasm and .data (the content folder and the interface font, which
# scripts/web cuts down to the glyphs the game shows with scripts/web-font).
set(DEADWAVE_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH "The interface font in the data file")
add_executable(deadwave app/Main.cpp platform/content/Assets.cpp)
target_compile_definitions(deadwave PRIVATE DEADWAVE_SOURCE_DIR="/deadwave")
target_link_libraries(deadwave PRIVATE deadwave_web ${WEB_LIBS})
# The window's frame loop runs unchanged: at the end of each frame it waits for the display's
# next frame (host::WaitForDisplayFrame, a requestAnimationFrame), where asyncify unwinds the loop
# and resumes it when the browser calls back; SDL's buffer swap gives no turn of its own
# (SDL_EMSCRIPTEN_ASYNCIFY=0, web/pre.js). Only the functions on that path are instrumented, which
# keeps the game's own code as fast and small as without it (3.8 instead of 5.8 MB): main,
# RunWindow (with the session's Run, which the optimizer inlines into it), the session's Frame and
# PaceFrame (either may be inlined into its caller, which the linker then says of its name), the
# host's wait; SDL's swap and delay stay listed in case SDL waits there after all. The start gives
# the page its turns between its long steps through host::GiveTurn (app/host/HostWeb.cpp), from
# RunWindow and the session's Start. A new wait deeper in the window's code must be added here;
# the browser test fails at once ("invalid state") when one is missing. Nothing else may wait
# (scripts/check-waits): file syncs are no-ops in the browser (platform/store/StoreSyncWeb.cpp).
set(ASYNCIFY_PATH main RunWindow* WindowSession::Frame* WindowSession::PaceFrame* WindowSession::Start*
  host::GiveTurn* host::WaitForDisplayFrame* Emscripten_GLES_SwapWindow SDL_Delay)
list(JOIN ASYNCIFY_PATH "," ASYNCIFY_PATH)
# The game draws with WebGL2's core alone, so the context does not switch on (and so ask the
# browser for) every extension it offers, which cost a tenth of the start on a slow phone.
target_link_options(deadwave PRIVATE ${WEB_LINK_OPTIONS} -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  "-sASYNCIFY_ONLY=[${ASYNCIFY_PATH}]" -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2
  -sMAX_WEBGL_VERSION=2 -lidbfs.js -sEXPORTED_FUNCTIONS=[_main,_deadwave_state]
  "--preload-file=${CMAKE_SOURCE_DIR}/content@/deadwave/content"
  "--preload-file=${DEADWAVE_WEB_FONT}@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "--preload-file=/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf@/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf"
  "--pre-js=${CMAKE_SOURCE_DIR}/web/pre.js" "--js-library=${CMAKE_SOURCE_DIR}/web/library.js")
# DEADWAVE_WEB_PROFILING keeps the functions' names in the game's code, for a profile of the page
# (tests/web/startup-profile.mjs); the site is then larger, so it is for looking, not for serving.
option(DEADWAVE_WEB_PROFILING "Keep function names in the browser build's code" OFF)
if(DEADWAVE_WEB_PROFILING)
  target_link_options(deadwave PRIVATE --profiling-funcs)
endif()
set_target_properties(deadwave PROPERTIES SUFFIX ".js"
  LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/pre.js;${CMAKE_SOURCE_DIR}/web/library.js;${DEADWAVE_WEB_FONT}")

# The test suite under node: the same tests on the same engine, with the navigation library
# loaded from npm before main (web/pre.js does it under node too).
file(GLOB_RECURSE TEST_SOURCES CONFIGURE_DEPENDS tests/*.cpp)
# Under node the tests read the source tree's content folder in place: the same Assets.cpp,
# compiled a second time with that folder.
file(WRITE "${CMAKE_BINARY_DIR}/TestAssets.cpp" "#include \"platform/content/Assets.cpp\"\n")
add_executable(deadwave_tests ${TEST_SOURCES} "${CMAKE_BINARY_DIR}/TestAssets.cpp")

target_include_directories(deadwave_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(deadwave_tests PRIVATE DEADWAVE_EXE="" DEADWAVE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(deadwave_tests PRIVATE deadwave_web ${WEB_PREFIX}/lib/libgtest_main.a
  ${WEB_PREFIX}/lib/libgtest.a ${WEB_LIBS})
target_link_options(deadwave_tests PRIVATE ${WEB_LINK_OPTIONS} -sENVIRONMENT=node -sNODERAWFS=1
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 "--pre-js=${CMAKE_SOURCE_DIR}/web/pre.js")
set_target_properties(deadwave_tests PROPERTIES SUFFIX ".js")

# The headless runner as WebAssembly under node, for comparing the engine's cost per frame with
# the desktop build's on the same match (not part of the site):
#   node --no-experimental-fetch build-web/cmake/deadwave_node.js --headless --autoplay ...
add_executable(deadwave_node EXCLUDE_FROM_ALL app/Main.cpp "${CMAKE_BINARY_DIR}/TestAssets.cpp")
target_compile_definitions(deadwave_node PRIVATE DEADWAVE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(deadwave_node PRIVATE deadwave_web ${WEB_LIBS})
target_link_options(deadwave_node PRIVATE ${WEB_LINK_OPTIONS} -sENVIRONMENT=node -sNODERAWFS=1
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 "--pre-js=${CMAKE_SOURCE_DIR}/web/pre.js")
set_target_properties(deadwave_node PROPERTIES SUFFIX ".js")
