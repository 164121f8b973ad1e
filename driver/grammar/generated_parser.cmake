# zeb_generated_parser(NAME FOLDER PARSER SCANNER): generates a bison parser
# and a flex scanner of FOLDER (relative to the source tree) into
# generated/FOLDER, keeps the generated code out of the project's warning set
# and appends it to ZEB_GENERATED_SOURCES. The targets are zeb_NAME_parser
# and zeb_NAME_scanner; the parser's header is the parser's name with .hpp.
find_package(BISON 3.0 REQUIRED)
find_package(FLEX 2.6 REQUIRED)

function(zeb_generated_parser name folder parser scanner)
  set(out ${CMAKE_BINARY_DIR}/generated/${folder})
  file(MAKE_DIRECTORY ${out})
  get_filename_component(parser_base ${parser} NAME_WE)
  get_filename_component(scanner_base ${scanner} NAME_WE)
  bison_target(zeb_${name}_parser ${CMAKE_SOURCE_DIR}/${folder}/${parser} ${out}/${parser_base}.cpp
               DEFINES_FILE ${out}/${parser_base}.hpp)
  flex_target(zeb_${name}_scanner ${CMAKE_SOURCE_DIR}/${folder}/${scanner} ${out}/${scanner_base}.cpp)
  add_flex_bison_dependency(zeb_${name}_scanner zeb_${name}_parser)
  set(generated ${BISON_zeb_${name}_parser_OUTPUTS} ${FLEX_zeb_${name}_scanner_OUTPUTS})
  set_source_files_properties(${generated} PROPERTIES COMPILE_OPTIONS
                              "-Wno-unused-function;-Wno-sign-compare;-Wno-unused-parameter")
  set(ZEB_GENERATED_SOURCES ${ZEB_GENERATED_SOURCES} ${generated} PARENT_SCOPE)
endfunction()
