# Lists data.dat with Allegro's dat tool and checks the listing: 39 objects
# in index order, each of the type the game expects, the font with its 95
# glyphs, every bitmap at 16 bits and of the size the game relies on.
#   cmake -DDAT=<dat> -DDATAFILE=<data.dat> -P check_listing.cmake
if(NOT EXISTS "${DATAFILE}")
  message(FATAL_ERROR "${DATAFILE} does not exist: build the gamedata target")
endif()
execute_process(COMMAND "${DAT}" -l "${DATAFILE}" RESULT_VARIABLE result
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dat -l ${DATAFILE} failed: ${errors}")
endif()

# index: type, object name (* = any), description pattern.
set(expected
  "FONT|FONT_PCX|mono font, 1 range, 95 glyphs"
  "SAMP|*|sample \\(" "SAMP|*|sample \\(" "SAMP|*|sample \\(" "SAMP|*|sample \\("
  "SAMP|*|sample \\(" "SAMP|*|sample \\(" "SAMP|*|sample \\(" "SAMP|*|sample \\(" "SAMP|*|sample \\("
  "BMP|UNUSED10_BMP|bitmap \\(" "BMP|UNUSED11_BMP|bitmap \\("
  "BMP|ENEMY01_BMP|bitmap \\(32x32," "BMP|ENEMY02_BMP|bitmap \\(32x32," "BMP|ENEMY03_BMP|bitmap \\(32x32,"
  "BMP|ENEMY04_BMP|bitmap \\(32x32," "BMP|ENEMY05_BMP|bitmap \\(32x32," "BMP|ENEMY06_BMP|bitmap \\(32x32,"
  "BMP|ENEMY07_BMP|bitmap \\(32x32," "BMP|ENEMY08_BMP|bitmap \\(32x32," "BMP|ENEMY09_BMP|bitmap \\(32x32,"
  "BMP|ENEMY10_BMP|bitmap \\(32x32," "BMP|ENEMY11_BMP|bitmap \\(32x32,"
  "BMP|GAMEOVER_BMP|bitmap \\(320x240,"
  "BMP|VICTORYBG_BMP|bitmap \\(320x240,"
  "BMP|BONUS_TRANSPARENCY_BMP|bitmap \\(16x16,"
  "BMP|HAND_BMP|bitmap \\("
  "BMP|BONUS_NOGRAVITY_BMP|bitmap \\(16x16,"
  "BMP|PLATFORM_BMP|bitmap \\(32x16,"
  "BMP|BONUS_SHIELD_BMP|bitmap \\(16x16,"
  "BMP|BONUS_REVGRAVITY_BMP|bitmap \\(16x16,"
  "BMP|HUD_BMP|bitmap \\(320x16,"
  "BMP|SHIP_DART_BMP|bitmap \\(32x16,"
  "BMP|SHIP_HAULER_BMP|bitmap \\(32x16,"
  "BMP|UNUSED34_BMP|bitmap \\("
  "BMP|LOGO_BMP|bitmap \\(310x"
  "BMP|MENU_BMP|bitmap \\(320x240,"
  "BMP|BONUS_INVINCIBILITY_BMP|bitmap \\(16x16,"
  "BMP|VICTORYPIC_BMP|bitmap \\(250x60,")

string(REGEX MATCHALL "- [A-Z]+ *- [^\n]+" objects "${listing}")
list(LENGTH objects count)
list(LENGTH expected wanted)
if(NOT count EQUAL wanted)
  message(FATAL_ERROR "data.dat lists ${count} objects, expected ${wanted}:\n${listing}")
endif()

set(index 0)
foreach(entry IN LISTS expected)
  list(GET objects ${index} line)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 type)
  list(GET parts 1 name)
  list(GET parts 2 pattern)
  if(NOT line MATCHES "^- ([A-Z]+) *- ([A-Z0-9_]+) +- (.*)$")
    message(FATAL_ERROR "object ${index}: unreadable listing line '${line}'")
  endif()
  set(got_type ${CMAKE_MATCH_1})
  set(got_name ${CMAKE_MATCH_2})
  set(got_description "${CMAKE_MATCH_3}")
  if(NOT got_type STREQUAL type)
    message(FATAL_ERROR "object ${index} is ${got_type}, expected ${type}: ${line}")
  endif()
  if(NOT name STREQUAL "*" AND NOT got_name STREQUAL name)
    message(FATAL_ERROR "object ${index} is ${got_name}, expected ${name}: ${line}")
  endif()
  if(NOT got_description MATCHES "^${pattern}")
    message(FATAL_ERROR "object ${index} (${got_name}) is '${got_description}', expected '${pattern}'")
  endif()
  if(type STREQUAL "BMP" AND NOT got_description MATCHES ", 16 bit\\)$")
    message(FATAL_ERROR "object ${index} (${got_name}) is not a 16-bit bitmap: ${got_description}")
  endif()
  math(EXPR index "${index} + 1")
endforeach()
message(STATUS "data.dat: ${count} objects in index order, as expected")
