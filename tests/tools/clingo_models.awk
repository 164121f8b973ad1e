# Reads clingo's output (models printed with -V0) and prints one line per
# model: its atoms sorted and joined by blanks, then " cost=" and the costs
# of every level when an "Optimization:" line follows the model.
/^(SATISFIABLE|UNSATISFIABLE|OPTIMUM FOUND|UNKNOWN)$/ { next }
/^Optimization: / { models[n] = models[n] " cost=" substr($0, 15); next }
{
  gsub(/"/, "")
  k = split($0, atoms, " ")
  # insertion sort of the atoms of one model
  for (i = 2; i <= k; i++) { v = atoms[i]; j = i - 1; while (j > 0 && atoms[j] > v) { atoms[j + 1] = atoms[j]; j-- } atoms[j + 1] = v }
  line = ""
  for (i = 1; i <= k; i++) line = line (i > 1 ? " " : "") atoms[i]
  models[++n] = line
}
END { for (i = 1; i <= n; i++) print models[i] }
