# Packs the game's data file with Allegro's dat tool from the list written by
# vortana_datagen: one "TYPE path" line per object, in index order. Runs of
# objects of one type are added by one dat call each; nothing is sorted (-n0)
# and the grabber's dates and source paths are left out (-s1), so the same
# sources always give the same file. The result replaces OUT only when every
# step succeeded.
#   cmake -DDAT=<dat> -DLIST=<pack.txt> -DOUT=<data.dat> -P pack.cmake
foreach(var DAT LIST OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "pack.cmake needs -D${var}=...")
  endif()
endforeach()

set(partial "${OUT}.partial")
file(REMOVE "${partial}")
file(STRINGS "${LIST}" lines)

function(add_run type files)
  execute_process(COMMAND "${DAT}" -a -n0 -s1 -c2 -bpp 16 -t ${type} "${partial}" ${files}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    file(REMOVE "${partial}")
    message(FATAL_ERROR "dat could not add ${files}: ${errors}")
  endif()
endfunction()

set(run_type "")
set(run_files "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([A-Z]+) (.+)$" matched "${line}")
  if(NOT matched)
    message(FATAL_ERROR "unreadable line in ${LIST}: ${line}")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL run_type AND run_files)
    add_run(${run_type} "${run_files}")
    set(run_files "")
  endif()
  set(run_type ${CMAKE_MATCH_1})
  list(APPEND run_files "${CMAKE_MATCH_2}")
endforeach()
if(run_files)
  add_run(${run_type} "${run_files}")
endif()
file(RENAME "${partial}" "${OUT}")
