# The installer's own data files, for packaging/windows/tarnavel.nsi (cmake/Windows.cmake runs it
# before makensis):
#   cmake -DSTAGE=<the zip's staged folder> -DOUT=<file.nsh> -P installer_data_files.cmake
# writes the macro REMOVE_DATA_FILES: a Delete for each file under STAGE/data, then an RMDir
# (never /r) for each of its folders, deepest first, and for data itself. The uninstaller runs it:
# whatever else a player keeps in the folder (the game may be installed into a folder of their
# own) is left, and so is any folder that still holds it.
if(NOT STAGE OR NOT OUT OR NOT IS_DIRECTORY "${STAGE}/data")
  message(FATAL_ERROR "cmake -DSTAGE=<folder holding data/> -DOUT=<file.nsh> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

file(GLOB_RECURSE _entries LIST_DIRECTORIES true RELATIVE "${STAGE}" "${STAGE}/data/*")
list(SORT _entries)
set(_files)
set(_folders)
foreach(_entry IN LISTS _entries)
  if(IS_DIRECTORY "${STAGE}/${_entry}")
    list(APPEND _folders "${_entry}")
  else()
    list(APPEND _files "${_entry}")
  endif()
endforeach()
# A folder sorts before what it holds; reversed, each comes after its own subfolders.
list(REVERSE _folders)
list(APPEND _folders data)

# NSIS reads $ as the start of a variable; Windows forbids " in file names.
function(_nsis_path out path)
  string(REPLACE "$" "$$" path "${path}")
  string(REPLACE "/" "\\" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

set(_text "; Made by cmake/installer_data_files.cmake from ${STAGE}/data: the installer's data files.\n")
string(APPEND _text "!macro REMOVE_DATA_FILES\n")
foreach(_file IN LISTS _files)
  _nsis_path(_path "${_file}")
  string(APPEND _text "  Delete \"$INSTDIR\\${_path}\"\n")
endforeach()
foreach(_folder IN LISTS _folders)
  _nsis_path(_path "${_folder}")
  string(APPEND _text "  RMDir \"$INSTDIR\\${_path}\"\n")
endforeach()
string(APPEND _text "!macroend\n")
file(WRITE "${OUT}" "${_text}")
