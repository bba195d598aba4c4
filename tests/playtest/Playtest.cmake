# Every level is played by the autopilot: six parts of seven levels, so that they run side by side. A part
# fails when any of its levels is not cleared.
foreach(part RANGE 0 5)
  set(levels)
  foreach(k RANGE 1 7)
    math(EXPR level "${part} * 7 + ${k}")
    list(APPEND levels ${level})
  endforeach()
  list(GET levels 0 first)
  list(GET levels -1 last)
  add_test(NAME playtest.levels_${first}_${last} COMMAND shoreline playtest ${levels})
  set_tests_properties(playtest.levels_${first}_${last} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null")
endforeach()

# The committed levels and world prefabs are what the generator makes from its table.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME levelgen.up_to_date COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/levelgen/levelgen.py --check)
endif()
