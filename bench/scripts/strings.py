# String building: 300,000 formatted pieces appended to one string, then the string searched
# piece by piece and each piece's number cut out again. Python builds through a list of pieces
# (its linear way to append), where zor2 appends to the string in place.
parts = []
for i in range(300000):
    parts.append("%d:%s;" % (i, "item".upper()))
s = "".join(parts)
count = 0
total = 0
start = 0
at = s.find(";")
while at >= 0:
    colon = s.find(":", start)
    total += int(s[start:colon])
    count += 1
    start = at + 1
    at = s.find(";", start)
print("%d, %d, %d" % (len(s), count, total))
