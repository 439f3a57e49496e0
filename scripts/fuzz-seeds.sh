#!/usr/bin/env bash
# Writes fuzz seeds near each target's input bound into DIR/<target>/, so that the fuzz run
# mutates full-size inputs from its first second instead of growing small ones slowly: a
# frame body of about 60 KiB (alone and framed), a JSON value and a record page of the same
# size, cache files just under 64 KiB, and a session of several hundred KiB with deep and
# wide parts. Generated rather than committed: the same bytes every run.
#
#   bash scripts/fuzz-seeds.sh DIR
set -euo pipefail
out=${1:?usage: fuzz-seeds.sh DIR}

# repeat TEXT N: TEXT written N times.
repeat() {
  local s="" i
  for ((i = 0; i < $2; i++)); do s+=$1; done
  printf '%s' "$s"
}

# join SEP ITEMS...: the items with SEP between them.
join() {
  local sep=$1 first=1 item
  shift
  for item in "$@"; do
    [ $first -eq 1 ] || printf '%s' "$sep"
    printf '%s' "$item"
    first=0
  done
}

# A frame: the body's length as four big-endian bytes, then the body.
frame() {
  local n=${#1}
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((n >> 24 & 255)) $((n >> 16 & 255)) $((n >> 8 & 255)) $((n & 255)))"
  printf '%s' "$1"
}

jobs_array() {
  local items=() i
  for ((i = 0; i < $1; i++)); do
    items+=("{\"id\":\"job-$i\",\"context_id\":\"slice\",\"operation\":\"canonical_gate\",\"source_hash\":\"s$i\",\"environment_hash\":\"e$i\",\"state\":{\"running\":null},\"result\":{\"ok\":true},\"execution_backend\":\"local\",\"ownership_state\":\"owned\",\"can_cancel\":true}")
  done
  printf '[%s]' "$(join , "${items[@]}")"
}

# Nested arrays DEPTH deep around VALUE.
nest() { printf '%s%s%s' "$(repeat '[' "$1")" "$2" "$(repeat ']' "$1")"; }

mkdir -p "$out"/{lw_fuzz_envelope,lw_fuzz_json_reader,lw_fuzz_records,lw_fuzz_cache_reader,qv_fuzz_session}

# Service answers: a 60 KiB result, and one nested to the reader's depth limit.
body="{\"protocol_version\":1,\"request_id\":\"ui-job-get\",\"ok\":true,\"result\":{\"jobs\":$(jobs_array 265),\"next_cursor\":null}}"
printf '%s' "$body" > "$out/lw_fuzz_envelope/large_body.json"
frame "$body" > "$out/lw_fuzz_envelope/large_frame.bin"
deep="{\"protocol_version\":1,\"request_id\":\"ui-job-get\",\"ok\":true,\"result\":{\"a\":$(nest 22 '{}'),\"pad\":\"$(repeat 'x' 61000)\"}}"
frame "$deep" > "$out/lw_fuzz_envelope/deep_frame.bin"

# Values of every kind, wide and at the depth limit.
values=()
for ((i = 0; i < 760; i++)); do
  values+=("{\"n\":$i,\"f\":-$i.5e-3,\"s\":\"a\\\"\\\\\\n\\u00e9\\ud83d\\ude00 $i\",\"b\":true,\"z\":null}")
done
printf '[%s,%s]' "$(join , "${values[@]}")" "$(nest 23 '"end"')" > "$out/lw_fuzz_json_reader/wide.json"

printf '{"jobs":%s,"next_cursor":"c"}' "$(jobs_array 270)" > "$out/lw_fuzz_records/job_page.json"

# Cache files just under their 64 KiB bound, every member present.
text=$(repeat 'line \"one\"\n\ttab \\ back \u00e9 ' 1830)
printf '%s' "{\"context_id\":\"ctx\",\"source_hash\":\"src\",\"environment_hash\":\"env\",\"create_key\":\"candidate-1\",\"candidate_id\":\"c\",\"propose_key\":\"p\",\"proposed_text\":\"$text\",\"proposal_id\":\"pr\",\"patch_sha256\":\"h\",\"approve_key\":\"a\",\"reviewer\":\"r\",\"rationale\":\"why\",\"approval_ref\":\"ar\",\"submit_key\":\"s\",\"job_id\":\"j\",\"commit_key\":\"ck\",\"candidate_commit\":\"cc\",\"prepare_key\":\"pk\",\"prepare_job_id\":\"pj\",\"plan_ref\":\"pl\",\"canonical\":{\"approve_key\":\"a\",\"reviewer\":\"r\",\"rationale\":\"w\",\"approval_ref\":\"ar\",\"submit_key\":\"s\",\"job_id\":\"j\",\"canonical_job_id\":null},\"paired\":{\"approve_key\":null,\"reviewer\":null,\"rationale\":null,\"approval_ref\":null,\"submit_key\":null,\"job_id\":null,\"canonical_job_id\":\"g\"}}" \
  > "$out/lw_fuzz_cache_reader/workflow.json"
printf '{"context_id":"c","source_hash":"s","environment_hash":"e","approval_ref":"%s","idempotency_key":"ui-1-2","job_id":"j","definitive_refusal":null}' \
  "$(repeat 'approval-0123456789abcdef' 2600)" > "$out/lw_fuzz_cache_reader/pending.json"
printf '{"approve_key":"a","reviewer":"r","rationale":"%s","approval_ref":"ar","submit_key":"s","job_id":null,"canonical_job_id":"g"}' \
  "$(repeat 'because \u00e9 \\ ' 3600)" > "$out/lw_fuzz_cache_reader/action.json"

# A session of several hundred KiB: many entities and edges on both sides, a long TF chain,
# many findings, a wide object and nesting at the bound.
entities=() edges=() frames=() findings=()
for ((i = 0; i < 450; i++)); do
  entities+=("{\"id\":\"topic:/t$i\",\"kind\":\"topic\",\"name\":\"/t$i\",\"details\":{\"publisher_count\":1,\"subscriber_count\":$((i % 3))}}")
  entities+=("{\"id\":\"node:/n$i\",\"kind\":\"node\",\"name\":\"/n$i\",\"details\":{\"listed\":true}}")
  edges+=("{\"direction\":\"pub\",\"node\":\"/n$i\",\"topic\":\"/t$i\",\"type\":\"std_msgs/msg/String\",\"qos\":{\"reliability\":\"reliable\"}}")
  edges+=("{\"direction\":\"sub\",\"node\":\"/n$(((i + 1) % 450))\",\"topic\":\"/t$i\",\"type\":\"std_msgs/msg/String\"}")
done
for ((i = 0; i < 400; i++)); do
  frames+=("{\"parent\":\"f$i\",\"child\":\"f$((i + 1))\",\"rate_hz\":$i.5}")
done
for ((i = 0; i < 200; i++)); do
  findings+=("{\"id\":\"problem:p$i\",\"detector\":\"qos\",\"severity\":\"$([ $((i % 2)) -eq 0 ] && echo error || echo warning)\",\"target\":\"topic:/t$i\",\"title\":\"Finding $i\",\"explanation\":\"e\",\"fix\":\"f\",\"verify\":\"ros2 topic info /t$i\"}")
done
wide=()
for ((i = 0; i < 3000; i++)); do wide+=("\"k$i\":$i"); done
graph="{\"graph\":{\"edges\":[$(join , "${edges[@]}")]},\"tf\":{\"edges\":[$(join , "${frames[@]}")]}}"
printf '%s' "{\"schema\":\"quorvelin.terminal-session/1\",\"selection\":\"topic:/t1\",\"capabilities\":{\"refresh\":true,\"inspect\":true},\"entities\":[$(join , "${entities[@]}")],\"baseline_entities\":[$(join , "${entities[@]:0:400}")],\"current\":$graph,\"baseline\":$graph,\"problems\":{\"findings\":[$(join , "${findings[@]}")]},\"wide\":{$(join , "${wide[@]}")},\"deep\":$(nest 510 '{"schema":1}')}" \
  > "$out/qv_fuzz_session/large_session.json"
# Texts past the display cut of 200,000 characters, in a small session.
printf '%s' "{\"schema\":\"quorvelin.terminal-session/1\",\"entities\":[$(join , "${entities[@]:0:20}")],\"notice\":\"$(repeat 'notice ' 29000)\",\"runtime\":{\"launch\":{\"log_summary\":{\"first_error\":{\"text\":\"$(repeat '\u00e9\u001b' 2000)\"}}}}}" \
  > "$out/qv_fuzz_session/long_texts.json"
