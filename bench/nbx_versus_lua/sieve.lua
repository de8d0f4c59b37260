-- A segmented sieve: the primes below 6 million, counted in segments of
-- 16000 numbers, as the BASIC program does.
local composite, primes, seg = {}, {}, {}
for i = 0, 2500 do composite[i] = 0 end
local np = 0
for i = 2, 2500 do
  if composite[i] == 0 then
    primes[np] = i
    np = np + 1
    for j = i * i, 2500, i do composite[j] = 1 end
  end
end
local count = 0
for lo = 2, 5999999, 16000 do
  local hi = lo + 15999
  if hi > 5999999 then hi = 5999999 end
  for k = 0, 15999 do seg[k] = 0 end
  for q = 0, np - 1 do
    local p = primes[q]
    if p * p > hi then break end
    local st = ((lo + p - 1) // p) * p
    if st < p * p then st = p * p end
    for j = st, hi, p do seg[j - lo] = 1 end
  end
  for k = 0, hi - lo do
    if seg[k] == 0 then count = count + 1 end
  end
end
print(count)
