-- String building: a string of 1000 characters built two at a time, 3000 times.
local total = 0
for r = 1, 3000 do
  local s = ""
  for i = 1, 500 do
    s = s .. "ab"
  end
  total = total + #s
end
print(total)
