# The layer each fuzz target exercises; a target not listed links the whole library. Shared by
# the libFuzzer build (fuzz/CMakeLists.txt) and the seed replay of the test suite.
set(VARERU_FUZZ_LAYER_project_file_fuzz persist)
set(VARERU_FUZZ_LAYER_registry_file_fuzz support)
set(VARERU_FUZZ_LAYER_sql_parser_fuzz data)
set(VARERU_FUZZ_LAYER_template_parse_fuzz template)
set(VARERU_FUZZ_LAYER_template_session_fuzz template)
set(VARERU_FUZZ_LAYER_variant_convert_fuzz core)
set(VARERU_FUZZ_LAYER_vbscript_parse_fuzz vbscript)
set(VARERU_FUZZ_LAYER_vbscript_run_fuzz vbscript)

function(vareru_fuzz_link target name)
  if(DEFINED VARERU_FUZZ_LAYER_${name})
    target_link_libraries(${target} PRIVATE vareru_${VARERU_FUZZ_LAYER_${name}})
  else()
    target_link_libraries(${target} PRIVATE vareru_lib)
  endif()
endfunction()
