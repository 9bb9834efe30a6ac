# Compiling many small sources that each include the same large Qt headers
# spends most of its time reading those headers. morvane_batch_sources()
# joins the .cpp files of one folder into batch files of up to `size`
# sources each, so the headers are read once per batch.
#
# A batch includes its sources by their path below `base`, which the
# target has on its include path: no batch holds a path of the checkout, so
# a second checkout reuses the compiler cache's objects. A source that
# includes its own moc output ("moc_X.cpp", "X.moc") stays on its own, where
# AUTOMOC sees it. Headers and the other files pass through unchanged.
# GENERATED sources are made during the build: they are not read here, and
# each batch is compiled after them.
#
#   morvane_batch_sources(<out-var> [GENERATED] BASE <folder> OUTPUT <folder> SIZE <n>
#                         SOURCES <relative paths>...)
function(morvane_batch_sources out)
  cmake_parse_arguments(arg "GENERATED" "BASE;OUTPUT;SIZE" "SOURCES" ${ARGN})
  set(kept)
  set(folders)
  foreach(file IN LISTS arg_SOURCES)
    if(NOT file MATCHES "\\.cpp$")
      list(APPEND kept ${file})
      continue()
    endif()
    set(own_moc)
    if(NOT arg_GENERATED)
      file(STRINGS ${arg_BASE}/${file} own_moc REGEX "^#include \"(moc_[^\"]+\\.cpp|[^\"]+\\.moc)\"")
    endif()
    if(own_moc)
      list(APPEND kept ${file})
      continue()
    endif()
    get_filename_component(folder ${file} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${folder}" id)
    if(id STREQUAL "")
      set(id batch)
    endif()
    list(APPEND folders ${id})
    list(APPEND files_${id} ${file})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(batches)
  foreach(id IN LISTS folders)
    list(SORT files_${id})
    set(index 0)
    set(count 0)
    set(content "")
    set(inputs)
    foreach(file IN LISTS files_${id})
      string(APPEND content "#include \"${file}\"\n")
      list(APPEND inputs ${arg_BASE}/${file})
      math(EXPR count "${count} + 1")
      if(count EQUAL arg_SIZE)
        file(CONFIGURE OUTPUT ${arg_OUTPUT}/${id}_${index}.cpp CONTENT "${content}" @ONLY)
        list(APPEND batches ${arg_OUTPUT}/${id}_${index}.cpp)
        set(inputs_${id}_${index} ${inputs})
        math(EXPR index "${index} + 1")
        set(count 0)
        set(content "")
        set(inputs)
      endif()
    endforeach()
    if(count GREATER 0)
      file(CONFIGURE OUTPUT ${arg_OUTPUT}/${id}_${index}.cpp CONTENT "${content}" @ONLY)
      list(APPEND batches ${arg_OUTPUT}/${id}_${index}.cpp)
      set(inputs_${id}_${index} ${inputs})
    endif()
    if(arg_GENERATED)
      foreach(i RANGE ${index})
        if(DEFINED inputs_${id}_${i})
          set_source_files_properties(${arg_OUTPUT}/${id}_${i}.cpp PROPERTIES
            OBJECT_DEPENDS "${inputs_${id}_${i}}")
        endif()
      endforeach()
    endif()
  endforeach()
  # A batch includes its sources, so GCC takes their anonymous-namespace
  # types for a header's and warns that a coroutine frame uses them; within
  # one translation unit that warning means nothing.
  if(batches AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties(${batches} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  endif()
  set(${out} ${kept} ${batches} PARENT_SCOPE)
endfunction()
