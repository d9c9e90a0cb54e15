# The library's layers, lowest first, and the layers each one builds on directly. A layer may
# include its own headers and those of every layer it builds on, directly or through another;
# nothing else. The build gives each layer an include path holding only those folders, and
# cmake/check_layers.cmake names every include that breaks the rule.
set(VARERU_LAYERS core support ui data vbscript model persist schema template host generate asp serve library)

set(VARERU_LAYER_DEPS_core "")
set(VARERU_LAYER_DEPS_support core)
set(VARERU_LAYER_DEPS_ui support)
set(VARERU_LAYER_DEPS_data support)
set(VARERU_LAYER_DEPS_vbscript support)
set(VARERU_LAYER_DEPS_model data)
set(VARERU_LAYER_DEPS_persist model)
set(VARERU_LAYER_DEPS_schema model)
set(VARERU_LAYER_DEPS_template model)
set(VARERU_LAYER_DEPS_host template vbscript)
set(VARERU_LAYER_DEPS_generate host)
set(VARERU_LAYER_DEPS_asp vbscript data)
set(VARERU_LAYER_DEPS_serve asp)
set(VARERU_LAYER_DEPS_library generate schema persist serve)

# VARERU_LAYER_CLOSURE_<layer>: the layer and everything below it that it may include.
foreach(layer ${VARERU_LAYERS})
  set(closure ${layer})
  set(queue ${VARERU_LAYER_DEPS_${layer}})
  while(queue)
    list(POP_FRONT queue dep)
    if(NOT dep IN_LIST closure)
      list(APPEND closure ${dep})
      list(APPEND queue ${VARERU_LAYER_DEPS_${dep}})
    endif()
  endwhile()
  set(VARERU_LAYER_CLOSURE_${layer} ${closure})
endforeach()
