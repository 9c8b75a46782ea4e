# The component kit's assets, copied into the build tree and compiled in as
# Qt resources under the paths the kit reads (":/assets/..."):
#   assets/icons/<file>      the regular icon drawings, by assets/icons/sources.tsv
#   assets/icons16/<file>    the same outline drawings with a finer stroke for 16 points
#   assets/fonts/<face>      Noto Sans, Noto Sans Mono, Manrope, IBM Plex Sans
#   assets/google_fonts/     the fonts' licence texts
#   assets/licenses/         the icon set's licence text
#   assets/images/           the kit's own pictures (the flag of the flag text)
# Everything comes from what tools/setup installs (Debian fonts, npm packages).

set(_npm ${PROJECT_SOURCE_DIR}/tools/npm/node_modules)
set(_out ${CMAKE_CURRENT_BINARY_DIR}/resources)
set(_sources_table ${PROJECT_SOURCE_DIR}/assets/icons/sources.tsv)
set(_tabler ${_npm}/@tabler/icons)
set(_plex ${_npm}/@ibm/plex-sans)
if(NOT EXISTS ${_tabler}/icons/outline/x.svg OR NOT EXISTS ${_plex}/LICENSE.txt)
  message(FATAL_ERROR "The kit's icon and font packages are missing: run tools/setup first.")
endif()

set(fenwyk_resource_files "")
macro(_fenwyk_copy from to)
  if(NOT EXISTS ${from})
    message(FATAL_ERROR "Kit asset source not found: ${from}")
  endif()
  configure_file(${from} ${_out}/${to} COPYONLY)
  list(APPEND fenwyk_resource_files ${_out}/${to})
endmacro()

# Icons. The small drawing is the outline drawing at stroke 1.5 instead of 2,
# which keeps lines crisp at 16 px; filled drawings have no small form.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_sources_table})
file(STRINGS ${_sources_table} _rows REGEX "^[^#]")
set(_seen "")
foreach(row IN LISTS _rows)
  string(REPLACE "\t" ";" cols "${row}")
  list(GET cols 1 file)
  list(GET cols 2 source)
  if(file IN_LIST _seen)
    continue()
  endif()
  list(APPEND _seen ${file})
  string(REGEX REPLACE "^([^:]+):(.*)$" "\\1" kind "${source}")
  string(REGEX REPLACE "^([^:]+):(.*)$" "\\2" what "${source}")
  if(kind STREQUAL "tabler")
    set(from ${_tabler}/icons/outline/${what}.svg)
    set(small TRUE)
  elseif(kind STREQUAL "tabler-filled")
    set(from ${_tabler}/icons/filled/${what}.svg)
    set(small FALSE)
  elseif(kind STREQUAL "drawn")
    set(from ${PROJECT_SOURCE_DIR}/assets/icons/drawn/${what})
    set(small TRUE)
  else()
    message(FATAL_ERROR "Unknown icon source '${source}' in ${_sources_table}")
  endif()
  _fenwyk_copy(${from} assets/icons/${file})
  if(small)
    file(READ ${from} svg)
    string(REPLACE "stroke-width=\"2\"" "stroke-width=\"1.5\"" svg "${svg}")
    file(CONFIGURE OUTPUT ${_out}/assets/icons16/${file} CONTENT "${svg}")
    list(APPEND fenwyk_resource_files ${_out}/assets/icons16/${file})
  endif()
endforeach()
_fenwyk_copy(${_tabler}/LICENSE assets/licenses/tabler-icons-LICENSE.txt)

# Pictures drawn for the kit itself.
_fenwyk_copy(${PROJECT_SOURCE_DIR}/assets/images/brazil_flag.svg assets/images/brazil_flag.svg)
# The app's logo glyph (the About panel tints it with the text colour).
_fenwyk_copy(${PROJECT_SOURCE_DIR}/assets/images/app_logo_glyph.svg assets/icons/app_logo_glyph.svg)

# Fonts. Debian ships Noto Sans in four faces (the font engine derives the
# other weights); IBM Plex Sans comes as WOFF, which the font engine reads.
set(_noto /usr/share/fonts/truetype/noto)
foreach(face Regular Bold Italic BoldItalic)
  _fenwyk_copy(${_noto}/NotoSans-${face}.ttf assets/fonts/NotoSans-${face}.ttf)
endforeach()
foreach(face Regular Bold)
  _fenwyk_copy(${_noto}/NotoSansMono-${face}.ttf assets/fonts/NotoSansMono-${face}.ttf)
endforeach()
foreach(face ExtraLight Light Regular Medium SemiBold Bold ExtraBold)
  _fenwyk_copy(/usr/share/fonts/truetype/manrope/Manrope-${face}.ttf assets/fonts/Manrope-${face}.ttf)
endforeach()
foreach(face Thin ExtraLight Light Regular Medium SemiBold Bold)
  _fenwyk_copy(${_plex}/fonts/complete/woff/IBMPlexSans-${face}.woff assets/fonts/IBMPlexSans-${face}.woff)
  if(face STREQUAL "Regular")
    _fenwyk_copy(${_plex}/fonts/complete/woff/IBMPlexSans-Italic.woff assets/fonts/IBMPlexSans-Italic.woff)
  else()
    _fenwyk_copy(${_plex}/fonts/complete/woff/IBMPlexSans-${face}Italic.woff assets/fonts/IBMPlexSans-${face}Italic.woff)
  endif()
endforeach()
# The licence texts as the font packages ship them (each holds the SIL Open
# Font License 1.1 with the font's copyright).
_fenwyk_copy(/usr/share/doc/fonts-noto-core/copyright assets/google_fonts/OFL.txt)
_fenwyk_copy(${_plex}/LICENSE.txt assets/google_fonts/OFL-IBMPlexSans.txt)
_fenwyk_copy(/usr/share/doc/fonts-manrope/copyright assets/google_fonts/OFL-Manrope.txt)
# The code font's licence, registered by start-up after the kit's three.
_fenwyk_copy(/usr/share/doc/fonts-noto-mono/copyright assets/fonts/OFL.txt)
