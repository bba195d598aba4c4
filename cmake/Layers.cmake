# The layers of the code base, declared once: each module is a static library target that may use only
# the modules it names (and what those name, transitively). The same declaration feeds the include check
# (cmake/CheckLayers.cmake), so an #include that points up or sideways fails the build.
#
#   shoreline_module(ui DIR platform/ui DEPS device input render LIBS PkgConfig::STB)
#
# DEPS are module names; LIBS are outside libraries. Dependencies between modules are PRIVATE.

set_property(GLOBAL PROPERTY SHORELINE_LAYER_RULES "")
set_property(GLOBAL PROPERTY SHORELINE_LAYER_SOURCES "")

function(shoreline_module name)
  cmake_parse_arguments(M "" "DIR" "DEPS;LIBS;SOURCES;EXCLUDE" ${ARGN})
  if(NOT M_DIR)
    message(FATAL_ERROR "shoreline_module(${name}): DIR is required")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${M_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${M_DIR}/*.h)
  foreach(x ${M_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${M_DIR}/${x})
  endforeach()
  list(APPEND sources ${M_SOURCES})
  if(sources)
    add_library(shoreline_${name} STATIC ${sources})
    target_link_libraries(shoreline_${name} PUBLIC shoreline_base)
  else()
    add_library(shoreline_${name} INTERFACE)
    target_link_libraries(shoreline_${name} INTERFACE shoreline_base)
  endif()
  # The allowed folders: this one, and those of every module below it (transitively).
  set(allowed ${M_DIR})
  foreach(dep ${M_DEPS})
    if(NOT TARGET shoreline_${dep})
      message(FATAL_ERROR "shoreline_module(${name}): ${dep} must be declared before it")
    endif()
    get_property(dep_allowed GLOBAL PROPERTY SHORELINE_ALLOWED_${dep})
    list(APPEND allowed ${dep_allowed})
    if(sources)
      target_link_libraries(shoreline_${name} PRIVATE shoreline_${dep})
    else()
      target_link_libraries(shoreline_${name} INTERFACE shoreline_${dep})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  if(M_LIBS)
    if(sources)
      target_link_libraries(shoreline_${name} PUBLIC ${M_LIBS})
    else()
      target_link_libraries(shoreline_${name} INTERFACE ${M_LIBS})
    endif()
  endif()
  set_property(GLOBAL PROPERTY SHORELINE_ALLOWED_${name} ${allowed})
  string(REPLACE ";" "," allowed_text "${allowed}")
  set_property(GLOBAL APPEND PROPERTY SHORELINE_LAYER_RULES "${M_DIR}=${allowed_text}")
  set_property(GLOBAL APPEND PROPERTY SHORELINE_LAYER_SOURCES ${sources} ${headers})
  if(sources)
    add_dependencies(shoreline_${name} shoreline_layer_check)
  endif()
endfunction()

# Writes the rules and adds the check; call once, after every module is declared.
function(shoreline_layer_check)
  get_property(rules GLOBAL PROPERTY SHORELINE_LAYER_RULES)
  get_property(files GLOBAL PROPERTY SHORELINE_LAYER_SOURCES)
  string(REPLACE ";" "\n" rules_text "${rules}")
  file(WRITE ${CMAKE_BINARY_DIR}/layers.txt "${rules_text}\n")
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/layers.stamp
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DRULES=${CMAKE_BINARY_DIR}/layers.txt
            -DSTAMP=${CMAKE_BINARY_DIR}/layers.stamp -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${files} ${CMAKE_BINARY_DIR}/layers.txt ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking that every include points down the layers"
    VERBATIM)
endfunction()
