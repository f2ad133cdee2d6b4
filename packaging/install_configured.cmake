# Runs during installation, once the prefix is known (the configured one,
# the one given to cmake --install --prefix, or CPack's /usr): writes the
# launcher, the desktop entry and the man page with the paths of this
# installation and installs them. DESTDIR is honoured by file(INSTALL).
#
# Set by the install rule of packaging/CMakeLists.txt: VORTANA_PACKAGING_DIR,
# VORTANA_STAGE_DIR, VORTANA_VERSION, VORTANA_APP_ID (which names the desktop
# entry), VORTANA_GZIP, and the folders
# VORTANA_GAMES_DIR, VORTANA_PROGRAM_DIR, VORTANA_DATA_DIR, VORTANA_APPS_DIR,
# VORTANA_MAN6_DIR (relative to the prefix, or absolute).

# A folder of the installation as an absolute path.
function(vortana_full_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
    set(${out} "${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

# A path inside single quotes of a shell script.
function(vortana_shell_text out path)
  string(REPLACE "'" "'\\''" quoted "${path}")
  set(${out} "${quoted}" PARENT_SCOPE)
endfunction()

# A path as the program of a desktop entry's Exec key: quoted when it holds
# anything but plain path characters, then escaped once more because the
# key's value is itself a string with backslash escapes.
function(vortana_desktop_exec out path)
  if(path MATCHES "^[A-Za-z0-9/._+-]+$")
    set(${out} "${path}" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "\\" "\\\\" quoted "${path}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" quoted "\"${quoted}\"")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(${out} "${quoted}" PARENT_SCOPE)
endfunction()

# A path as roff text: backslashes and hyphens escaped.
function(vortana_roff_text out path)
  string(REPLACE "\\" "\\e" text "${path}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

vortana_full_path(games_dir "${VORTANA_GAMES_DIR}")
vortana_full_path(program_dir "${VORTANA_PROGRAM_DIR}")
vortana_full_path(data_dir "${VORTANA_DATA_DIR}")
vortana_full_path(apps_dir "${VORTANA_APPS_DIR}")
vortana_full_path(man6_dir "${VORTANA_MAN6_DIR}")

vortana_shell_text(VORTANA_LAUNCH_PROGRAM "${program_dir}/vortana")
vortana_shell_text(VORTANA_LAUNCH_DATA "${data_dir}")
vortana_desktop_exec(VORTANA_DESKTOP_EXEC "${games_dir}/vortana")
vortana_roff_text(VORTANA_MAN_PROGRAM "${program_dir}/vortana")
vortana_roff_text(VORTANA_MAN_DATA "${data_dir}/")
set(VORTANA_MAN_VERSION "${VORTANA_VERSION}")

file(MAKE_DIRECTORY "${VORTANA_STAGE_DIR}")
configure_file("${VORTANA_PACKAGING_DIR}/vortana.in" "${VORTANA_STAGE_DIR}/vortana" @ONLY)
set(desktop_entry "${VORTANA_STAGE_DIR}/${VORTANA_APP_ID}.desktop")
configure_file("${VORTANA_PACKAGING_DIR}/vortana.desktop.in" "${desktop_entry}" @ONLY)
configure_file("${VORTANA_PACKAGING_DIR}/vortana.6.in" "${VORTANA_STAGE_DIR}/vortana.6" @ONLY)
execute_process(COMMAND "${VORTANA_GZIP}" -9 -n -c "${VORTANA_STAGE_DIR}/vortana.6"
  OUTPUT_FILE "${VORTANA_STAGE_DIR}/vortana.6.gz"
  RESULT_VARIABLE gzip_status)
if(NOT gzip_status EQUAL 0)
  message(FATAL_ERROR "cannot compress the man page: ${gzip_status}")
endif()

file(INSTALL DESTINATION "${games_dir}" TYPE PROGRAM FILES "${VORTANA_STAGE_DIR}/vortana")
file(INSTALL DESTINATION "${apps_dir}" TYPE FILE FILES "${desktop_entry}")
file(INSTALL DESTINATION "${man6_dir}" TYPE FILE FILES "${VORTANA_STAGE_DIR}/vortana.6.gz")
