# The outside libraries of the browser build, under the same target names as the desktop build's, so that
# every shoreline_module line stays as it is. scripts/web.sh builds them from Debian's sources into one
# folder and passes it as SHORELINE_WEB_DEPS (include/ and lib/ beneath it).
set(SHORELINE_WEB_DEPS "" CACHE PATH "Dependencies of the browser build (scripts/web.sh makes them)")
if(NOT EXISTS "${SHORELINE_WEB_DEPS}/lib/libbullet.a")
  message(FATAL_ERROR "SHORELINE_WEB_DEPS (\"${SHORELINE_WEB_DEPS}\") holds no dependencies: build with scripts/web.sh")
endif()
set(web_include ${SHORELINE_WEB_DEPS}/include)
set(web_lib ${SHORELINE_WEB_DEPS}/lib)

# C++20 headers that emscripten's C++ library keeps under other names (apps/web/compat/).
# Clang finds the coroutine traits there and says that this lookup is going away in its next version.
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/apps/web/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)

# Exceptions are used by the engine (and by nlohmann-json); emscripten turns them off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

function(web_library target)
  cmake_parse_arguments(L "" "LIB" "INCLUDES;DEFINES;LINK" ${ARGN})
  if(L_LIB)
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${web_lib}/${L_LIB})
  else()
    add_library(${target} INTERFACE IMPORTED GLOBAL)
  endif()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDES}"
                                             INTERFACE_COMPILE_DEFINITIONS "${L_DEFINES}"
                                             INTERFACE_LINK_OPTIONS "${L_LINK}")
endfunction()

web_library(nlohmann_json::nlohmann_json INCLUDES ${web_include})
web_library(glm::glm INCLUDES ${web_include})
web_library(fmt::fmt INCLUDES ${web_include} DEFINES FMT_HEADER_ONLY)
web_library(spdlog::spdlog INCLUDES ${web_include} DEFINES SPDLOG_FMT_EXTERNAL)
web_library(Threads::Threads)
web_library(SQLite::SQLite3 LIB libsqlite3.a INCLUDES ${web_include})
web_library(PkgConfig::BULLET LIB libbullet.a INCLUDES ${web_include}/bullet)
web_library(PkgConfig::STB LIB libstb.a INCLUDES ${web_include}/stb)
web_library(TinyGLTF::TinyGLTF LIB libtinygltf.a INCLUDES ${web_include})
set_target_properties(TinyGLTF::TinyGLTF PROPERTIES INTERFACE_LINK_LIBRARIES PkgConfig::STB)
web_library(SDL2::SDL2 LIB libSDL2.a INCLUDES ${web_include}/SDL2)
# Emscripten puts its own old SDL headers on the system path; SDL2's must come first, as a plain -I.
set_target_properties(SDL2::SDL2 PROPERTIES SYSTEM OFF)
# The browser's GL is WebGL2 through emscripten's GLES 3 headers; there is no loader to link.
web_library(PkgConfig::EPOXY LINK -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
# Emscripten's built-in OpenAL.
set(OPENAL_LIBRARY -lopenal)
set(OPENAL_INCLUDE_DIR "")
